#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrane::fuzz {

// Feeds arbitrary bytes as a file to both parameter-file readers: the main window's
// sixteen-line file and the configuration table's fifteen-line one. A file they accept
// must hold only numbers that can be written back, and what they read must read back the
// same once written; anything else aborts.
int runParameterFilesTarget(const std::uint8_t* data, std::size_t size);

}  // namespace veltrane::fuzz
