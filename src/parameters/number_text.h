#pragma once

#include <QString>
#include <QStringView>

namespace veltrane::parameters {

// The number a box's text stands for: the longest decimal number at the start of the text,
// after leading blanks, with '.' as the decimal point whatever the system's locale.
// An optional sign and an exponent ("1e3") belong to the number; the first character that
// cannot continue it ends it. An empty or non-numeric text reads as 0.
// "12abc" -> 12, "  1.2.3" -> 1.2, ".5" -> 0.5, "-" -> 0, "abc" -> 0.
double Val(QStringView text);

// A Single as the boxes show it: at most 7 significant digits, no exponent, no trailing
// zeros, '.' as the decimal point. 5 -> "5", 1.5 -> "1.5", 65535 -> "65535",
// 0.1 -> "0.1", 1234567.8 -> "1234568". Val() reads the text back as the same number.
QString formatSingle(float value);

}  // namespace veltrane::parameters
