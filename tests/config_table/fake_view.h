/*
 * Records each view call as plain state: the latest value in a field, an entry in a history or a
 * higher counter. A test drives the controller and then reads these fields. File dialogs run the
 * other way: the test queues the answers beforehand.
 */
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/config_table/config_table_view.h"

namespace veltrane::ui::config_table::test {

// The window's controls as plain values, with a log of what the controller did to them.
class FakeView final : public ConfigTableView {
public:
    // New text drops the old detail, so a caller that wants both must set the detail last.
    void setLabelText(const QString& text) override {
        labelText = text;
        labelDetail.clear();
        labelTexts.push_back(text);
    }
    void setLabelDetail(const QString& detail) override { labelDetail = detail; }
    void setLabelVisible(bool visible) override { labelVisible = visible; }
    void setButtonEnabled(ConfigButton button, bool enabled) override { buttons[button] = enabled; }
    void setWindowEnabled(bool enabled) override {
        windowEnabled = enabled;
        log.push_back(enabled ? "window on" : "window off");
    }
    std::optional<QString> openFileName(const QString& filter) override {
        filters.push_back(filter);
        return takeFile();
    }
    std::optional<QString> saveFileName(const QString& filter) override {
        filters.push_back(filter);
        return takeFile();
    }
    void gridRefreshed() override { ++refreshes; }
    void setGridFormat(const QString& format) override { gridFormat = format; }
    void showNotOnDrive(const std::map<qint64, QString>& marks) override { notOnDrive = marks; }
    void closeWindow() override { ++closeRequests; }
    void reissueClose() override {
        ++closeReissues;
        // The counter is already raised when the callback runs. Calling an empty std::function
        // would throw, hence the check.
        if (onReissueClose) onReissueClose();
    }

    bool allButtonsEnabled() const {
        for (ConfigButton b : {ConfigButton::readdata, ConfigButton::writedata,
                               ConfigButton::EEProm, ConfigButton::reset}) {
            // A button that was never set is missing from the map and counts as enabled;
            // operator[] would add it as false.
            const auto found = buttons.find(b);
            if (found != buttons.end() && !found->second) return false;
        }
        return true;
    }

    QString labelText;
    QString labelDetail;
    std::vector<QString> labelTexts;
    bool labelVisible = true;
    std::map<ConfigButton, bool> buttons;
    bool windowEnabled = true;
    // Answers of the file dialogs in order; nullopt is Cancel.
    std::deque<std::optional<QString>> files;
    std::vector<QString> filters;
    int refreshes = 0;
    QString gridFormat;
    std::map<qint64, QString> notOnDrive;  // marked value cells by record id: what the drive holds
    int closeRequests = 0;
    int closeReissues = 0;
    std::function<void()> onReissueClose;
    std::vector<std::string> log;

private:
    std::optional<QString> takeFile() {
        // Open and save dialogs share this queue, so answers must be queued in call order. An
        // empty queue reads as Cancel.
        if (files.empty()) return std::nullopt;
        auto next = files.front();
        files.pop_front();
        return next;
    }
};

}  // namespace veltrane::ui::config_table::test
