#include "parameters/register_map.h"

#include "link/codec.h"

namespace veltrane::parameters {

namespace {

// register / 1024 x 100 = register x 25 / 256 is a whole number of 256ths, so the rounding
// to hundredths is done on integers and a half (remainder 128) is recognised exactly.
float CountsToHundredthsOfAmps(std::uint16_t counts) {
    const std::uint32_t scaled = std::uint32_t{counts} * 25U;
    std::uint32_t hundredths = scaled / 256U;
    const std::uint32_t remainder = scaled % 256U;
    if (remainder > 128U || (remainder == 128U && hundredths % 2U == 1U)) ++hundredths;
    // Both operands are exact in Single, so the quotient is the Single nearest to it.
    return static_cast<float>(hundredths) / 100.0F;
}

QString fromView(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString ParameterName(int index) {
    return ParameterNameAsHeld(index).trimmed();
}

QString ParameterNameAsHeld(int index) {
    return fromView(kStoredParameters.at(index).name);
}

QString RegisterName(std::uint16_t r) {
    if (const int index = IndexOfRegister(r); index >= 0) return ParameterName(index);
    for (const CommandRegister& command : kCommandRegisters) {
        if (command.reg == r) return fromView(command.purpose);
    }
    return QString();
}

float StoredValueFromRegister(int index, std::uint16_t registerValue) {
    if (kStoredParameters.at(index).encoding == Encoding::Amperes1024) {
        return CountsToHundredthsOfAmps(registerValue);
    }
    return static_cast<float>(registerValue);
}

float StoredValueToRegister(int index, float value) {
    if (kStoredParameters.at(index).encoding == Encoding::Amperes1024) return AmpsToCounts(value);
    return value;
}

std::optional<std::uint16_t> EncodeStoredValue(int index, float value) {
    return link::encodeWord(StoredValueToRegister(index, value));
}

std::array<float, kParameterCount> FactoryDefaults() {
    std::array<float, kParameterCount> defaults{};
    for (int i = 0; i < kParameterCount; ++i) defaults[i] = kStoredParameters[i].factory;
    return defaults;
}

QString CountInWords(int n) {
    static const char* const kWords[] = {
        "zero",    "one",     "two",       "three",    "four",     "five",    "six",
        "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
        "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen", "twenty"};
    if (n < 0 || n >= static_cast<int>(std::size(kWords))) return QString::number(n);
    return QString::fromLatin1(kWords[n]);
}

}  // namespace veltrane::parameters
