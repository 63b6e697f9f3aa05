/*
 * Turns the constant tables of the header into names, converted values and defaults. The name and
 * value functions take an index into kStoredParameters and look it up with at(), so a bad index,
 * negative ones included, throws std::out_of_range. RegisterName starts from a register number
 * instead and accepts unknown ones. An entry's encoding alone decides whether its value is scaled
 * between counts and amperes.
 */
#include "parameters/register_map.h"

#include "link/codec.h"
#include "link/translation.h"

namespace veltrane::parameters {

namespace {

// register / 1024 x 100 = register x 25 / 256 is a whole number of 256ths, so the rounding
// to hundredths is done on integers and a half (remainder 128) is recognised exactly.
float CountsToHundredthsOfAmps(std::uint16_t counts) {
    const std::uint32_t scaled = std::uint32_t{counts} * 25U;
    // 384 counts give 9600, that is 37 remainder 128: a half on an odd number, so it becomes 38
    // and 0.38 A. The largest count, 65535, gives 1638375, far inside 32 bits.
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

QString ParameterCaption(int index) {
    // The table's texts end where their literals do.
    return link::translated("parameters", kStoredParameters.at(index).name.data()).trimmed();
}

QString RegisterName(std::uint16_t r) {
    // IndexOfRegister answers -1 for a register outside the set, which must not reach
    // ParameterCaption, as its at() would throw.
    if (const int index = IndexOfRegister(r); index >= 0) return ParameterCaption(index);
    for (const CommandRegister& command : kCommandRegisters) {
        if (command.reg == r) return link::translated("parameters", command.purpose.data());
    }
    return QString();
}

// Not an exact inverse of StoredValueToRegister for the current: 1000 counts are held as 0.98 A,
// which goes back as about 1003.52.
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
    // RangeOf is not consulted: 8 A passes as 8192 although the windows stop at 7 A, while 64 A
    // gives 65536 and no longer fits a word.
    return link::encodeWord(StoredValueToRegister(index, value));
}

std::array<float, kParameterCount> FactoryDefaults() {
    std::array<float, kParameterCount> defaults{};
    for (int i = 0; i < kParameterCount; ++i) defaults[i] = kStoredParameters[i].factory;
    return defaults;
}

QString CountInWords(int n) {
    // A word's position is its number, so the order matters. The entries stay English and are
    // translated at each call.
    static const char* const kWords[] = {
        QT_TRANSLATE_NOOP("parameters", "zero"),     QT_TRANSLATE_NOOP("parameters", "one"),
        QT_TRANSLATE_NOOP("parameters", "two"),      QT_TRANSLATE_NOOP("parameters", "three"),
        QT_TRANSLATE_NOOP("parameters", "four"),     QT_TRANSLATE_NOOP("parameters", "five"),
        QT_TRANSLATE_NOOP("parameters", "six"),      QT_TRANSLATE_NOOP("parameters", "seven"),
        QT_TRANSLATE_NOOP("parameters", "eight"),    QT_TRANSLATE_NOOP("parameters", "nine"),
        QT_TRANSLATE_NOOP("parameters", "ten"),      QT_TRANSLATE_NOOP("parameters", "eleven"),
        QT_TRANSLATE_NOOP("parameters", "twelve"),   QT_TRANSLATE_NOOP("parameters", "thirteen"),
        QT_TRANSLATE_NOOP("parameters", "fourteen"), QT_TRANSLATE_NOOP("parameters", "fifteen"),
        QT_TRANSLATE_NOOP("parameters", "sixteen"),  QT_TRANSLATE_NOOP("parameters", "seventeen"),
        QT_TRANSLATE_NOOP("parameters", "eighteen"), QT_TRANSLATE_NOOP("parameters", "nineteen"),
        QT_TRANSLATE_NOOP("parameters", "twenty")};
    if (n < 0 || n >= static_cast<int>(std::size(kWords))) return QString::number(n);
    return link::translated("parameters", kWords[n]);
}

}  // namespace veltrane::parameters
