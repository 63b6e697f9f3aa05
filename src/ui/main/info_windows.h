#pragma once

namespace veltrane::ui::main {

// The drive information and About windows move themselves here, inside the main window's
// client area, each time they load; the user cannot move them.
inline constexpr int kInfoWindowLeftTwips = 4000;
inline constexpr int kInfoWindowTopTwips = 1480;

}  // namespace veltrane::ui::main
