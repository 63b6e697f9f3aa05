#include "parameters/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace veltrane::parameters {

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Appends the digits of text from i on to out and steps i past them; true when there was one.
bool takeDigits(QStringView text, qsizetype& i, std::string& out) {
    const qsizetype start = i;
    while (i < text.size() && isDigit(text[i])) {
        out += static_cast<char>(text[i].unicode());
        ++i;
    }
    return i > start;
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

}  // namespace

double Val(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i])) ++i;

    std::string number;
    // from_chars takes no '+' in front of a number; a '+' only has to be stepped over.
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-')) number += '-';
        ++i;
    }
    bool digits = takeDigits(text, i, number);
    if (i < n && text[i] == QLatin1Char('.')) {
        number += '.';
        ++i;
        digits = takeDigits(text, i, number) || digits;
    }
    if (!digits) return 0.0;

    // An exponent counts only when at least one digit follows it: "2e" reads as 2.
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-'))) {
            exponent += static_cast<char>(text[j].unicode());
            ++j;
        }
        if (takeDigits(text, j, exponent)) number += exponent;
    }
    // from_chars ignores the system locale: '.' is the point on every machine.
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Beyond the double range: as big as a double gets, or as small.
        if (number.find("e-") != std::string::npos) return 0.0;
        return number.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

QString formatSingle(float value) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    if (value == 0.0F) return QStringLiteral("0");

    // Scientific notation with 6 decimals rounds to exactly 7 significant digits and tells
    // the decimal exponent, so the fixed-point text is put together from the digits without
    // a second rounding. to_chars ignores the system locale.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::scientific, 6);
    const std::string scientific(buffer, result.ptr);
    const bool negative = scientific.front() == '-';
    const std::string body = negative ? scientific.substr(1) : scientific;
    const auto e = body.find('e');
    const std::string digits = body.substr(0, 1) + body.substr(2, e - 2);  // 7 digits, no point
    int exponent = 0;
    const char* exponentText = body.c_str() + e + 1;
    if (*exponentText == '+') ++exponentText;
    std::from_chars(exponentText, body.c_str() + body.size(), exponent);

    std::string text;
    if (exponent < 0) {
        text = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= static_cast<int>(digits.size())) {
        text = digits + std::string(static_cast<std::size_t>(exponent + 1) - digits.size(), '0');
    } else {
        text = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
               digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (negative) text.insert(text.begin(), '-');
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace veltrane::parameters
