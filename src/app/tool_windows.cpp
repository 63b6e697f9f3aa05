/*
 * Gives the main window one factory for each of eight window kinds; a tool window is built only
 * when its factory is called with a parent. The factories hold the context, and three of them the
 * main window too, by reference, so both must outlive the registrations. Those three work on one
 * journal, reached through the main window's controller.
 */
#include "app/tool_windows.h"

#include "ui/compare/compare_window.h"
#include "ui/config_table/config_table_window.h"
#include "ui/current_loop/current_loop_window.h"
#include "ui/diagnostics/error_log_window.h"
#include "ui/diagnostics/offset_window.h"
#include "ui/journal/changes_window.h"
#include "ui/main/main_window.h"
#include "ui/property/property_window.h"
#include "ui/recorder/recorder_window.h"
#include "ui/toolkit/ui_context.h"

namespace veltrane::app {

using ui::UiContext;
using ui::main::MDIForm1;
using ui::main::WindowKind;

void registerToolWindows(MDIForm1& window, UiContext& context) {
    window.registerWindow(WindowKind::CurrentLoop, [&context](QWidget* parent) -> QWidget* {
        return new ui::current_loop::CurrentLoopWindow(context, parent);
    });
    window.registerWindow(WindowKind::Property, [&context](QWidget* parent) -> QWidget* {
        return new ui::property::Form3(context, parent);
    });
    window.registerWindow(WindowKind::ConfigDrive,
                          [&window, &context](QWidget* parent) -> QWidget* {
                              auto* table = new ui::config_table::Form5(context, parent);
                              // The constructor takes only the context and the parent, so the
                              // journal is set here, before the table is handed back.
                              table->controller().setJournal(&window.controller().journal());
                              return table;
                          });
    window.registerWindow(WindowKind::ErrorLog, [&context](QWidget* parent) -> QWidget* {
        return new ui::diagnostics::Form4(context, parent);
    });
    window.registerWindow(
        WindowKind::Changes,
        [&window, &context](QWidget* parent) -> QWidget* {
            return new ui::journal::ChangesWindow(context, window.controller().journal(), parent);
        },
        ui::main::SubWindowFrame::Sizable);
    window.registerWindow(
        WindowKind::Compare,
        [&window, &context](QWidget* parent) -> QWidget* {
            // This names the controller itself, so the callback that captures it stays valid after
            // the factory returns. The parameters are read only when the callback is called.
            ui::main::MainWindowController& main = window.controller();
            return new ui::compare::CompareWindow(
                context, main.journal(), window.fileDialogs(),
                [&main] { return main.commands().ReadAllParameters(); }, parent);
        },
        ui::main::SubWindowFrame::Sizable);
    window.registerWindow(WindowKind::Offset, [&context](QWidget* parent) -> QWidget* {
        return new ui::diagnostics::Form7(context, parent);
    });
    window.registerWindow(WindowKind::Recorder, [&context](QWidget* parent) -> QWidget* {
        return new ui::recorder::RecorderWindow(context, parent);
    });
}

}  // namespace veltrane::app
