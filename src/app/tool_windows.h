#pragma once

namespace veltrane::ui {
struct UiContext;
namespace main {
class MDIForm1;
}
}  // namespace veltrane::ui

namespace veltrane::app {

// The tool windows register with the main window here, one factory each; a menu command whose
// window is not registered shows nothing. The program and the guide's picture renderer share
// it, so the pictures show the windows the program shows.
void registerToolWindows(ui::main::MDIForm1& window, ui::UiContext& context);

}  // namespace veltrane::app
