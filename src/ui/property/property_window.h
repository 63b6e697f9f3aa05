#pragma once

#include <array>
#include <map>
#include <memory>
#include <set>

#include <QWidget>

#include "ui/property/property_controller.h"
#include "ui/property/property_view.h"
#include "ui/toolkit/close_guard.h"
#include "ui/toolkit/ui_context.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace veltrane::ui {
class InputBlocker;
}

namespace veltrane::ui::property {

// The client area: wide and tall enough for all four frames at their places (the pulse-input
// options and the generator's controls can hold the focus, so they must be seen).
inline constexpr int kClientWidthTwips = 8475;
inline constexpr int kClientHeightTwips = 9525;

// Form3 "Drive Property", an MDI child of the main window. It loads the drive's values when
// first shown and asks about the running pulse generator when it closes.
class Form3 final : public QWidget, private PropertyView, public CloseGuard {
    Q_OBJECT

public:
    explicit Form3(UiContext& ctx, QWidget* parent = nullptr);
    // With a session of its own instead of the program's (tests).
    Form3(UiContext& ctx, PropertySession& session, QWidget* parent = nullptr);
    ~Form3() override;

    PropertyController& controller() { return *m_controller; }
    QLineEdit* box(BoxId id) const;
    QSlider* slider(Slider id) const;
    QRadioButton* option(int index) const { return m_options.at(static_cast<std::size_t>(index)); }
    QRadioButton* stopType(int index) const {
        return m_stopTypes.at(static_cast<std::size_t>(index));
    }
    QPushButton* command(Command id) const { return m_commands.at(static_cast<std::size_t>(id)); }
    QLabel* velocityLabel() const { return m_label2; }

    bool allowsProgramClose() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // PropertyView
    QString boxText(BoxId box) const override;
    void setBoxText(BoxId box, const QString& text) override;
    void setBoxNotOnDrive(BoxId box, const QString& driveText) override;
    void setSliderNotOnDrive(Slider slider, const QString& driveText) override;
    int sliderPosition(Slider slider) const override;
    void setSliderPosition(Slider slider, int position) override;
    void selectOption(int index) override;
    void selectStopType(int index) override;
    bool isChecked(int index) const override;
    void setVelocityText(const QString& text) override;
    bool isCommandVisible(Command command) const override;
    void setCommandVisible(Command command, bool visible) override;
    void setCommandEnabled(Command command, bool enabled) override;
    void disableWindow() override;
    void moveToOrigin() override;
    void showWindow() override;
    void setTakesInput(bool takes) override;
    void setFocus(FocusTarget target) override;
    void closeLater() override;

    void buildControls();
    void buildResonanceArea(QGroupBox* frame, int area);
    void buildMotor(QGroupBox* frame);
    void buildInputs(QGroupBox* frame);
    void buildGenerator(QGroupBox* frame);
    QLineEdit* makeBox(QWidget* parent, BoxId id, int left, int top, int width, int height);
    QSlider* makeSlider(QWidget* parent, Slider id, int left, int top, int width, int height);
    void boxKey(BoxId id, int code, bool& drop);
    void boxLeft(BoxId id);
    void optionFocused(int index, Qt::FocusReason reason);
    void syncOptionFocusPolicies();

    UiContext m_ctx;
    PropertySession& m_session;
    std::map<int, QLineEdit*> m_boxes;  // by array * 16 + index
    std::array<QSlider*, 7> m_sliders{};
    std::array<QRadioButton*, 6> m_options{};
    std::array<QRadioButton*, 2> m_stopTypes{};
    std::array<QCheckBox*, 2> m_checks{};
    std::array<QPushButton*, 2> m_commands{};
    QLabel* m_label2 = nullptr;
    std::unique_ptr<PropertyController> m_controller;
    std::unique_ptr<InputBlocker> m_inputBlocker;
    // Boxes the user has typed into (or pressed Enter in) since they last committed on leaving:
    // only those commit when they lose the focus.
    std::set<int> m_editedBoxes;
    // An option that took the focus from a mouse press while not selected: it writes when the
    // click selects it, not before (a press dragged off the button selects nothing).
    int m_optionAwaitingClick = -1;
    bool m_loaded = false;
};

}  // namespace veltrane::ui::property
