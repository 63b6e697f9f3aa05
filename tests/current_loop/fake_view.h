/*
 * Stands in for the current-loop window so that controller tests run without widgets. The
 * controller reads and writes plain public fields through the view interface, and most of its
 * writes also append a line to one shared log. A test can therefore check both the final state and
 * the order of the steps, such as the timer starting before the button comes back on. Tests may
 * set the fields directly, which leaves no log entry.
 */
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "plot/recording_canvas.h"
#include "ui/current_loop/current_loop_view.h"

namespace veltrane::ui::current_loop::test {

// The window's controls as plain values, with a log of what the controller did to them.
class FakeView final : public CurrentLoopView {
public:
    // Uses at(), so a box index outside 0 to 2 throws instead of reading past the array.
    QString boxText(int index) const override { return boxes.at(static_cast<std::size_t>(index)); }
    void setBoxText(int index, const QString& text) override {
        boxes.at(static_cast<std::size_t>(index)) = text;
        log.push_back("box" + std::to_string(index) + "=" + text.toStdString());
    }
    // Leaves no log entry, so a test checks the mark through the field.
    void setBoxNotOnDrive(int index, const QString& driveText) override {
        notOnDrive.at(static_cast<std::size_t>(index)) = driveText;
    }
    void setTestEnabled(bool enabled) override {
        testEnabled = enabled;
        log.push_back(enabled ? "test on" : "test off");
    }
    void disableWindow() override {
        windowEnabled = false;
        log.push_back("window off");
    }
    void startDataSource() override {
        dataSourceRunning = true;
        log.push_back("timer on");
    }
    void stopDataSource() override {
        dataSourceRunning = false;
        log.push_back("timer off");
    }
    PlotCanvas& picture() override { return canvas; }
    void reissueClose() override {
        ++closeReissues;
        log.push_back("reissue close");
        // Runs after the log entry, so whatever the callback triggers is logged behind "reissue
        // close". An empty std::function would throw when called, hence the check.
        if (onReissueClose) onReissueClose();
    }

    void setTestCaption(const QString& caption) override {
        testCaption = caption;
        log.push_back("caption " + caption.toStdString());
    }
    void showProgress(const QString& text) override {
        progress.push_back(text);
        // An empty text is kept in progress but stays out of the log.
        if (!text.isEmpty()) log.push_back("progress " + text.toStdString());
    }

    std::array<QString, 3> boxes;
    std::array<QString, 3> notOnDrive;  // a box's mark: what the drive holds
    QString testCaption = QStringLiteral("Test");
    std::vector<QString> progress;
    bool testEnabled = true;
    bool windowEnabled = true;
    bool dataSourceRunning = false;
    int closeReissues = 0;
    std::function<void()> onReissueClose;
    plot::test::RecordingCanvas canvas;
    std::vector<std::string> log;
};

}  // namespace veltrane::ui::current_loop::test
