#pragma once

#include <QString>

#include "ui/toolkit/services.h"

namespace veltrane::ui::main {

// The controls of the connection dialog `Form2`, as its controller uses them. The two lists
// are `combo1(0)` (ports) and `combo1(1)` (baud rates); their entries are the controller's
// tables. Selecting from code runs no Click handler: the controller runs it itself.
class ConnectionView {
public:
    virtual ~ConnectionView() = default;

    virtual void setListIndex(int list, int index) = 0;
    virtual int listIndex(int list) const = 0;
    virtual void setListEnabled(int list, bool enabled) = 0;
    // `openPort`: "Open" or "Close".
    virtual void setOpenPortCaption(const QString& caption) = 0;
    // The hourglass over the dialog.
    virtual ui::BusyPointer& busyPointer() = 0;
    // The dialog goes away; loading it again starts afresh.
    virtual void unload() = 0;
};

}  // namespace veltrane::ui::main
