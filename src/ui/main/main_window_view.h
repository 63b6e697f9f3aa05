#pragma once

#include "ui/main/menu_design.h"
#include "ui/main/status_panel.h"
#include "ui/main/window_kind.h"
#include "ui/toolkit/file_dialogs.h"
#include "ui/toolkit/services.h"

namespace veltrane::ui::main {

// What the main window's controller needs of the window: its menu entries, the windows it
// hosts, its busy pointer, its file dialogs and the first panel of its status bar.
class MainWindowView : public StatusPanelView {
public:
    virtual ~MainWindowView() = default;

    virtual void setEntryEnabled(MenuEntry entry, bool enabled) = 0;

    // Whether the program has a window of this kind (tool windows come one by one).
    virtual bool hasWindow(WindowKind kind) const = 0;
    // Shows the window, loading it when it is not loaded and bringing it to the front when
    // it is. Does nothing for a kind the program has no window for.
    virtual void showWindow(WindowKind kind) = 0;

    // The hourglass over the main window.
    virtual ui::BusyPointer& busyPointer() = 0;
    virtual FileDialogs& fileDialogs() = 0;

    // Closes the main window once control is back in the event loop.
    virtual void closeLater() = 0;

    // Beside the port and the lamp: "3 changes not in EEPROM"; empty hides it.
    virtual void setNotInEepromText(const QString& text) { static_cast<void>(text); }
    // A port that went away is back: the status bar offers to reconnect in one click
    // ("Reconnect COM1"); an empty name withdraws the offer.
    virtual void offerReconnect(const QString& portName) { static_cast<void>(portName); }
};

}  // namespace veltrane::ui::main
