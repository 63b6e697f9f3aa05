#pragma once

#include "link/link_failure.h"

namespace veltrane::link {

// What the link tells while a transaction runs, for a front end to turn into its own words:
// the windows show message boxes and the status lamp, the command line says it once, from the
// link's last failure. Each call comes in the middle of the transaction; the link is busy for
// its whole length and refuses any transaction started from inside it (a modal message box
// runs window events).
class LinkListener {
public:
    virtual ~LinkListener() = default;
    // A register write with its own retries (WriteRegisterChecked) starts an attempt (true),
    // or has been acknowledged (false). After giving up it stays busy until the next
    // transaction the drive answers, a read or a write (false then).
    virtual void writeBusy(bool busy) = 0;
    // A request went out with a function the drive does not serve (neither 3 nor 6, nor 10).
    virtual void unknownFunction() = 0;
    // The check turned the reply of one attempt down; every attempt that fails so is told.
    virtual void replyRejected(FailureReason reason) = 0;
    // WriteRegisterChecked gave up after its last attempt. Not told when the port was lost
    // under the link: whoever watches the port tells that once.
    virtual void gaveUp() = 0;
};

// A listener that hears nothing: for a front end that says what failed once, from the link's
// last failure (the command line, the port probe), and has no lamp to light.
class QuietListener final : public LinkListener {
public:
    void writeBusy(bool) override {}
    void unknownFunction() override {}
    void replyRejected(FailureReason) override {}
    void gaveUp() override {}
};

}  // namespace veltrane::link
