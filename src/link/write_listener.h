#pragma once

#include <cstdint>

namespace veltrane::link {

// Told of every register write the drive has acknowledged: the register and the value its
// echo carries; and of every one-register read the drive answered. Called from inside the
// transaction, before the post-wait; it must not talk to the drive or wait.
class WriteListener {
public:
    virtual ~WriteListener() = default;
    virtual void acknowledged(std::uint16_t reg, std::uint16_t value) = 0;
    // A register write that gave up: the drive may still hold what it held before. Called as
    // acknowledged is.
    virtual void notTaken(std::uint16_t /*reg*/, std::uint16_t /*value*/) {}
    // A one-register read the drive answered: what the register holds now. Called as
    // acknowledged is. Reads of several registers are not told (the capture read from
    // register 5 covers numbers that stored parameters have, but holds samples).
    virtual void readAnswered(std::uint16_t /*reg*/, std::uint16_t /*value*/) {}
};

}  // namespace veltrane::link
