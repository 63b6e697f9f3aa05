#pragma once

#include <array>
#include <memory>

#include <QWidget>

#include "plot/picture_box.h"
#include "ui/current_loop/current_loop_controller.h"
#include "ui/current_loop/current_loop_view.h"
#include "ui/current_loop/session.h"
#include "ui/toolkit/ui_context.h"
#include "ui/toolkit/window_keys.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace veltrane::ui::current_loop {

class PlotPicture;
using plot::PictureBox;

// Form1, "Current Loop Tuning": the gains, the step test and the response plot. Shown as an
// MDI child of the main window; it reads the gains when it is first shown and ends the
// drive's test mode when it closes.
class CurrentLoopWindow final : public QWidget, public ui::KeyMeanings, private CurrentLoopView {
    Q_OBJECT

public:
    explicit CurrentLoopWindow(veltrane::ui::UiContext& ctx, QWidget* parent = nullptr);
    // With a session of its own instead of the program's (tests).
    CurrentLoopWindow(veltrane::ui::UiContext& ctx, CurrentLoopSession& session,
                      QWidget* parent = nullptr);
    ~CurrentLoopWindow() override;

    CurrentLoopController& controller() { return *m_controller; }
    // Esc stops a running auto-tune; otherwise it closes the window.
    bool takeEscape() override;
    QLineEdit* textBox(int index) const { return m_boxes.at(static_cast<std::size_t>(index)); }
    QLabel* label(int index) const { return m_labels.at(static_cast<std::size_t>(index)); }
    QPushButton* testButton() const { return m_command1; }
    PlotPicture* plotPicture() const { return m_picture1; }
    QTimer* dataSource() const { return m_dataSource; }
    PictureBox& pictureBox() { return m_box; }

    // What the DataSource timer does every 100 ms.
    void drawTick();
    // The exports behind Ctrl+S and Ctrl+C on the plot. False when nothing was written, and
    // why not in why ("No space left on device").
    bool saveCaptureCsv(const QString& fileName, QString* why = nullptr);
    bool savePlotPng(const QString& fileName, QString* why = nullptr);
    void copyPlot();
    // "Clear" (the plot's context menu, or Delete on the plot): the earlier captures go.
    void clearEarlierCaptures();
    // The plot's context menu, opened at a global position; its "Clear" entry.
    void showPlotMenu(QPoint at);
    QMenu* plotMenu() const { return m_plotMenu; }
    QAction* clearAction() const { return m_clearAction; }
    // What the pointer readout says at a pixel of the plot; empty with no capture shown.
    QString readoutAtPixel(QPointF pixel) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // CurrentLoopView
    QString boxText(int index) const override;
    void setBoxText(int index, const QString& text) override;
    void setBoxNotOnDrive(int index, const QString& driveText) override;
    void setTestEnabled(bool enabled) override;
    void disableWindow() override;
    void startDataSource() override;
    void stopDataSource() override;
    PlotCanvas& picture() override { return m_box; }
    void reissueClose() override;
    void setTestCaption(const QString& caption) override;
    void showProgress(const QString& text) override;

    void buildControls();
    bool isMinimizedNow() const;
    void updatePlotToolTip();
    void askSaveFile();
    void showReadout(QPoint globalAt, QPointF pixel);

    UiContext m_ctx;
    CurrentLoopSession& m_session;
    PictureBox m_box;
    PlotPicture* m_picture1 = nullptr;
    std::array<QLabel*, 3> m_labels{};
    std::array<QLineEdit*, 3> m_boxes{};
    QPushButton* m_command1 = nullptr;
    QTimer* m_dataSource = nullptr;
    QMenu* m_plotMenu = nullptr;
    QAction* m_clearAction = nullptr;
    bool m_captureShown = false;  // a capture has been drawn in this window's life
    std::unique_ptr<CurrentLoopController> m_controller;
    bool m_opened = false;
    bool m_closing = false;
};

}  // namespace veltrane::ui::current_loop
