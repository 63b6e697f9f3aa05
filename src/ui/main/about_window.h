#pragma once

#include <array>

#include <QWidget>

class QLabel;

namespace veltrane::ui::main {

// The About window `Info` "About Veltrane": the product's icon and two lines of text.
class Info final : public QWidget {
    Q_OBJECT
public:
    explicit Info(QWidget* parent = nullptr);

    QLabel* Picture1() const { return m_picture; }
    QLabel* Label1(int index) const { return m_label[index]; }

private:
    QLabel* m_picture;
    std::array<QLabel*, 2> m_label{};
};

// The second line of the About window.
inline constexpr const char* kAboutSecondLine =
    QT_TRANSLATE_NOOP("ui_main", "Stepper drive tuning tool");

}  // namespace veltrane::ui::main
