/*
 * Turns a captured step response into CSV text: header lines with the conditions and metrics, then
 * one row per sample. captureCsv builds the string from top to bottom, and the two helpers above
 * it format single numbers. Nothing is kept between calls.
 */
#include "parameters/capture_csv.h"

#include "link/translation.h"

#include "parameters/number_text.h"

namespace veltrane::parameters {

namespace {

// A sample is k / 1024 and has at most 10 decimals: written in full, without trailing zeros.
QString exactAmperes(float value) {
    // Zeros go first and stop at the point, so 10 becomes "10.", then "10", and keeps its own
    // zero.
    QString text = QString::number(static_cast<double>(value), 'f', 10);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    // A negative zero would otherwise leave its sign behind.
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

// A metric without a value leaves its field empty, which a reader can tell apart from a measured
// 0.
QString metricOrEmpty(const std::optional<float>& value, int decimals) {
    return value ? QString::number(static_cast<double>(*value), 'f', decimals) : QString();
}

}  // namespace

QString captureCsv(const CaptureConditions& conditions, std::span<const float> amperes,
                   const StepMetrics& metrics) {
    // What scripts and other programs read stays English in every language.
    const link::SourceTexts english;
    // Adding 0.5 before the cast rounds to the nearest percent: a product of 1.9999 gives 2, not
    // 1.
    const int bandPercent = static_cast<int>(kSettlingBand * 100.0F + 0.5F);
    const QString settling =
        metrics.settlingSamples ? QString::number(*metrics.settlingSamples) : QString();
    QString csv;
    csv += QStringLiteral("# Current loop step response\n");
    csv +=
        QStringLiteral("# Proportional Gain,%1\n").arg(formatSingle(conditions.ProportionalGain));
    csv += QStringLiteral("# Integral Gain,%1\n").arg(formatSingle(conditions.IntegralGain));
    csv += QStringLiteral("# Test Value (A),%1\n").arg(formatSingle(conditions.TestValue));
    csv += QStringLiteral("# Overshoot (%),%1\n").arg(metricOrEmpty(metrics.overshootPercent, 1));
    csv += QStringLiteral("# Rise time 10-90 % (samples),%1\n")
               .arg(metricOrEmpty(metrics.riseSamples, 1));
    csv += QStringLiteral("# Settling time %1 % (samples),%2\n")
               .arg(QString::number(bandPercent), settling);
    csv += QStringLiteral("sample,amperes\n");
    // Sample numbers start at 0; an empty capture ends after the column line.
    for (std::size_t i = 0; i < amperes.size(); ++i) {
        csv += QString::number(i) + QLatin1Char(',') + exactAmperes(amperes[i]) + QLatin1Char('\n');
    }
    return csv;
}

}  // namespace veltrane::parameters
