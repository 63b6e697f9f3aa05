#pragma once

#include <QString>

#include "ui/current_loop/plot_names.h"

namespace veltrane::ui::current_loop {

// The window's outer size when it is minimized: 2400 x 465 twips.
inline constexpr int kMinimizedWidthTwips = 2400;
inline constexpr int kMinimizedHeightTwips = 465;
constexpr bool isMinimizedOuterSize(int widthTwips, int heightTwips) {
    return widthTwips == kMinimizedWidthTwips && heightTwips == kMinimizedHeightTwips;
}

// The controls of the current-loop window as its controller sees them. Boxes are
// Text1(0) proportional gain, Text1(1) integral gain, Text1(2) test value.
class CurrentLoopView {
public:
    virtual ~CurrentLoopView() = default;

    virtual QString boxText(int index) const = 0;
    virtual void setBoxText(int index, const QString& text) = 0;
    // The box's value did not reach the drive, which holds driveText (empty: it did reach
    // it, and the mark goes).
    virtual void setBoxNotOnDrive(int index, const QString& driveText) = 0;
    // Command1, the "Test" button.
    virtual void setTestEnabled(bool enabled) = 0;
    // Every control stops taking input; only closing is left.
    virtual void disableWindow() = 0;
    // The DataSource timer that redraws the plot every 100 ms.
    virtual void startDataSource() = 0;
    virtual void stopDataSource() = 0;
    // Picture1, the picture box the response is drawn in.
    virtual PlotCanvas& picture() = 0;
    // A close that was held back while the drive was busy may go ahead now: ask for it
    // again, from the event loop rather than from inside the code that just ended.
    virtual void reissueClose() = 0;
    // Command1's caption: "Test", or "Cancel" while an auto-tune runs.
    virtual void setTestCaption(const QString& caption) = 0;
    // The auto-tune's progress ("Test 7/25: P 1450, I 310, overshoot 3.1 %"); empty when done.
    virtual void showProgress(const QString& text) = 0;
};

}  // namespace veltrane::ui::current_loop
