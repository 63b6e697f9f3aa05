#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::link {

using Bytes = std::vector<std::uint8_t>;

// "01 03 00 00" style text, upper case, one blank between bytes.
std::string toHex(const Bytes& bytes);

// Accepts hex pairs separated by blanks or nothing; anything else is skipped.
Bytes fromHex(std::string_view text);

}  // namespace veltrane::link
