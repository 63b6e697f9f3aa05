/*
 * Passes each fuzzer input to the telnet checks, which trap on failure.
 */
#include "telnet_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return veltrane::fuzz::runTelnetTarget(data, size);
}
