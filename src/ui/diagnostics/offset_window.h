#pragma once

#include <array>
#include <memory>

#include <QWidget>

#include "parameters/drive_records.h"

#include "ui/diagnostics/offset_controller.h"
#include "ui/diagnostics/offset_view.h"
#include "ui/toolkit/ui_context.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace veltrane::ui::diagnostics {

// Form7, "Offset": live readings of the analog input, the potentiometers, the current zero
// points and the debug state. A top-level window of its own, centred on the screen; it stays
// open when the port closes. Ctrl+C copies the readings as one line of name=value pairs.
class Form7 final : public QWidget, private OffsetView {
    Q_OBJECT

public:
    explicit Form7(veltrane::ui::UiContext& ctx, QWidget* parent = nullptr);
    ~Form7() override;

    OffsetController& controller() { return *m_controller; }
    // The box and label of a reading's register.
    QLineEdit* box(std::uint16_t reg) const;
    QLabel* label(std::uint16_t reg) const;
    QPushButton* cmdBegin() const { return m_cmdBegin; }
    QFrame* frame1() const { return m_frame1; }
    QTimer* timer(OffsetTimer which) const;
    void copyReadings();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // OffsetView
    QString boxText(std::uint16_t reg) const override;
    void setBoxText(std::uint16_t reg, const QString& text) override;
    QString caption() const override;
    void setCaption(const QString& caption) override;
    void setTimer(OffsetTimer which, bool enabled, int intervalMs) override;
    bool timerEnabled(OffsetTimer which) const override;
    int timerInterval(OffsetTimer which) const override;
    void reissueClose() override;

    void buildControls();

    UiContext m_ctx;
    QFrame* m_frame1 = nullptr;
    std::array<QLabel*, parameters::kReadings.size()> m_labels{};
    std::array<QLineEdit*, parameters::kReadings.size()> m_boxes{};
    QPushButton* m_cmdBegin = nullptr;
    QTimer* m_timer1 = nullptr;
    QTimer* m_timer2 = nullptr;
    std::unique_ptr<OffsetController> m_controller;
    bool m_opened = false;
    bool m_closing = false;
};

}  // namespace veltrane::ui::diagnostics
