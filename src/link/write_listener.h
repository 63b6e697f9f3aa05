#pragma once

#include <cstdint>

namespace veltrane::link {

// Told of every register write the drive has acknowledged: the register and the value its
// echo carries. Called from inside the transaction, before the post-wait; it must not talk
// to the drive or wait.
class WriteListener {
public:
    virtual ~WriteListener() = default;
    virtual void acknowledged(std::uint16_t reg, std::uint16_t value) = 0;
    // A register write that gave up: the drive may still hold what it held before. Called as
    // acknowledged is.
    virtual void notTaken(std::uint16_t /*reg*/, std::uint16_t /*value*/) {}
};

}  // namespace veltrane::link
