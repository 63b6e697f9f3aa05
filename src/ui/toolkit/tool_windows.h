#pragma once

#include <array>

namespace veltrane::ui {

// The one-tool-window rule's flags, shared by the main window and the three tool windows.
struct ToolWindows {
    // At most one of the error log, the current-loop and the property window is open.
    bool ToolWindowOpen = false;
    // Element 1: the current-loop window; element 3: the property window.
    std::array<bool, 4> OpenToolWindows{};
};

}  // namespace veltrane::ui
