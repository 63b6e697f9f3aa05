#pragma once

#include <array>
#include <memory>

#include <QWidget>

#include "ui/diagnostics/error_log_controller.h"
#include "ui/diagnostics/error_log_view.h"
#include "ui/toolkit/ui_context.h"

class QLabel;
class QPushButton;
class QTimer;

namespace veltrane::ui::diagnostics {

class LedShape;

// Form4, "Error Log": the drive's ten error records as a grid of LEDs, "Clear All Records"
// and "Release Protection". An MDI child of the main window; it reads the records when it is
// first shown. Ctrl+C copies the records as text.
class Form4 final : public QWidget, private ErrorLogView {
    Q_OBJECT

public:
    explicit Form4(veltrane::ui::UiContext& ctx, QWidget* parent = nullptr);
    ~Form4() override;

    ErrorLogController& controller() { return *m_controller; }
    LedShape* led(int index) const { return m_leds.at(static_cast<std::size_t>(index)); }
    QLabel* rowLabel(int element) const {
        return m_rowLabels.at(static_cast<std::size_t>(element));
    }
    QLabel* columnLabel(int element) const {
        return m_columnLabels.at(static_cast<std::size_t>(element));
    }
    QPushButton* command(int index) const { return m_commands.at(static_cast<std::size_t>(index)); }
    QTimer* timer1() const { return m_timer1; }
    // What Ctrl+C puts on the clipboard.
    void copyRecords();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ErrorLogView
    void setLedColour(int index, LedColour colour) override;
    LedColour ledColour(int index) const override;
    void setLedVisible(int index, bool visible) override;
    void disableWindow() override;
    void startBlinkTimer(int intervalMs) override;
    void stopBlinkTimer() override;
    void closeWindow() override;

    void buildControls();
    void updateToolTips();

    UiContext m_ctx;
    std::array<LedShape*, kLedCount> m_leds{};
    std::array<QLabel*, 6> m_rowLabels{};
    std::array<QLabel*, 11> m_columnLabels{};
    std::array<QPushButton*, 2> m_commands{};
    QTimer* m_timer1 = nullptr;
    std::unique_ptr<ErrorLogController> m_controller;
    bool m_opened = false;
};

}  // namespace veltrane::ui::diagnostics
