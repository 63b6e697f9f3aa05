#pragma once

#include <array>

#include <QWidget>

class QGroupBox;
class QLabel;

namespace veltrane::ui::main {

// `FrmDriveInformation` "Drive Information": the drive's model, ratings and versions as
// fixed texts; nothing is read from the drive.
class FrmDriveInformation final : public QWidget {
    Q_OBJECT
public:
    explicit FrmDriveInformation(QWidget* parent = nullptr);

    static constexpr int kRows = 6;
    // Row i's left (bold) and right label.
    QLabel* leftLabel(int row) const { return m_left[row]; }
    QLabel* rightLabel(int row) const { return m_right[row]; }
    QGroupBox* Frame1() const { return m_frame; }

private:
    QGroupBox* m_frame;
    std::array<QLabel*, kRows> m_left{};
    std::array<QLabel*, kRows> m_right{};
};

}  // namespace veltrane::ui::main
