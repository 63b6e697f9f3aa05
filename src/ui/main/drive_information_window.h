#pragma once

#include <array>
#include <functional>

#include <QString>
#include <QTimer>
#include <QWidget>

class QGroupBox;
class QLabel;

namespace veltrane::ui::main {

// `FrmDriveInformation` "Drive Information": the drive's model, ratings and versions as
// fixed texts; nothing is read from the drive. Below the design's frame, the link's figures
// on the open connection (linkFigures, MainWindowController::linkFigures), asked for when
// the window shows and once a second while it is shown; "Link: no port open" while it gives
// none.
class FrmDriveInformation final : public QWidget {
    Q_OBJECT
public:
    explicit FrmDriveInformation(QWidget* parent = nullptr,
                                 std::function<QString()> linkFigures = {});

    static constexpr int kRows = 6;
    // Row i's left (bold) and right label.
    QLabel* leftLabel(int row) const { return m_left[row]; }
    QLabel* rightLabel(int row) const { return m_right[row]; }
    QGroupBox* Frame1() const { return m_frame; }
    // The link's figures, under the frame.
    QLabel* linkFiguresLabel() const { return m_figures; }
    // Asks for the figures again.
    void refreshLinkFigures();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QGroupBox* m_frame;
    std::array<QLabel*, kRows> m_left{};
    std::array<QLabel*, kRows> m_right{};
    QLabel* m_figures;
    std::function<QString()> m_linkFigures;
    QTimer m_refresh;
};

}  // namespace veltrane::ui::main
