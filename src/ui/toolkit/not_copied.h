#pragma once

namespace veltrane::ui {

// A window's controller is one object bound to its window, its view and the link: never
// copied. The controllers derive from this instead of each deleting its own copies.
class NotCopied {
public:
    NotCopied(const NotCopied&) = delete;
    NotCopied& operator=(const NotCopied&) = delete;

protected:
    NotCopied() = default;
    ~NotCopied() = default;
};

}  // namespace veltrane::ui
