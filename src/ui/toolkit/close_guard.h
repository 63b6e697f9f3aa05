#pragma once

namespace veltrane::ui {

// A tool window that may refuse the close of the whole program while one of its sequences
// runs. The main window asks every loaded tool window before it holds its own close back or
// closes anything.
class CloseGuard {
public:
    virtual ~CloseGuard() = default;
    // False: the program stays open (the window has said what it had to say).
    virtual bool allowsProgramClose() = 0;
};

}  // namespace veltrane::ui
