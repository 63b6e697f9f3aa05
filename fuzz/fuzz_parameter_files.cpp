/*
 * Passes each fuzzer input to the parameter-file checks, which abort on failure.
 */
#include "parameter_files_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return veltrane::fuzz::runParameterFilesTarget(data, size);
}
