#pragma once

#include <memory>

#include <QImage>
#include <QWidget>

#include "ui/recorder/recorder_controller.h"
#include "ui/recorder/recorder_view.h"
#include "ui/toolkit/ui_context.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace veltrane::ui::recorder {

// Draws the recording as the controller shows it into painter, size pixels: a lane per shown
// reading (or all in one, overlaid) with its own scale, the time axis, the error-record
// markers on every lane and the two cursors. Each lane draws one stroke per pixel column
// (the smallest to the largest sample the column covers), never sample by sample.
void PaintRecording(QPainter& painter, QSize size, const RecorderController& controller);

// The plot: mouse wheel zooms about the pointer, a drag pans, a click sets cursor A and a
// Shift+click or right-click cursor B; + and - zoom, Left and Right pan, Home shows the whole
// recording and follows it.
class RecorderPlot final : public QWidget {
public:
    RecorderPlot(RecorderController& controller, QWidget* parent);

    std::function<void(const QString&)> onReadout;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double timeAt(double x) const;

    RecorderController& m_controller;
    std::optional<QPointF> m_pressAt;
    bool m_dragged = false;
    double m_lastDragX = 0.0;
};

// "Recorder": the drive's live readings and its error records over time. A window of its own
// beside the main window, outside the one-tool-window rule.
class RecorderWindow final : public QWidget, private RecorderView {
    Q_OBJECT

public:
    explicit RecorderWindow(veltrane::ui::UiContext& ctx, QWidget* parent = nullptr);
    ~RecorderWindow() override;

    RecorderController& controller() { return *m_controller; }
    RecorderPlot* plot() const { return m_plot; }
    QListWidget* readings() const { return m_readings; }
    QPushButton* pauseButton() const { return m_pause; }
    QPushButton* recordButton() const { return m_record; }
    QCheckBox* overlaidBox() const { return m_overlaid; }
    QLabel* figures() const { return m_figures; }
    QLabel* readout() const { return m_readout; }
    QLabel* rate() const { return m_rate; }
    QLabel* status() const { return m_status; }

    // The plot as it is on screen.
    QImage picture() const;
    // Empty when written, otherwise why not.
    QString savePicture(const QString& fileName) const;
    void copyPicture() const;
    // The figures and the plot drawn again now (the window does it every 100 ms while
    // samples come).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // RecorderView
    void samplesChanged() override;
    void setRate(const QString& text) override;
    void setStatus(const QString& text) override;
    void setPaused(bool paused, bool stopped) override;
    void setRecordingToFile(bool on) override;
    void setSampling(bool on) override;
    void reissueClose() override;
    void later(std::function<void()> action) override;

    void buildControls();
    void chooseFile();
    void askSavePicture();

    UiContext m_ctx;
    std::unique_ptr<RecorderController> m_controller;
    RecorderPlot* m_plot = nullptr;
    QListWidget* m_readings = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_record = nullptr;
    QCheckBox* m_overlaid = nullptr;
    QLabel* m_figures = nullptr;
    QLabel* m_readout = nullptr;
    QLabel* m_rate = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_repaint = nullptr;
    QTimer* m_sampleTimer = nullptr;
    bool m_changed = false;
    bool m_opened = false;
    bool m_closing = false;
};

}  // namespace veltrane::ui::recorder
