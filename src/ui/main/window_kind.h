#pragma once

namespace veltrane::ui::main {

// The windows the main window's commands show.
enum class WindowKind {
    Connection,        // `Form2` "Connect to Drive"
    DriveInformation,  // `FrmDriveInformation`
    About,             // `Info`
    ErrorLog,          // exclusive tool window
    CurrentLoop,       // exclusive tool window
    Property,          // exclusive tool window
    Offset,            // a top-level window outside the one-tool-window rule
    ConfigDrive,
    Changes,  // the journal of changes (View, "Changes"), outside the one-tool-window rule
    Recorder,  // View, "Recorder": a top-level window outside the one-tool-window rule
    Compare,   // View, "Compare": two parameter sets side by side, outside the rule
};

}  // namespace veltrane::ui::main
