#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QString>

#include "parameters/app_state.h"

namespace veltrane::parameters {

using ParameterSet = std::array<float, kParameterCount>;

// One parameter of two sets side by side, each value as a file holds it ("1000", "2.5"; the
// current in amperes), so a set read into a file and compared at once is equal.
struct ComparedParameter {
    int index = 0;
    std::uint16_t reg = 0;
    QString name;  // ParameterCaption: "Proportional Gain"
    QString unit;  // "A", "%", "ms"; empty when none
    QString first;
    QString second;
    bool differs = false;
};

// The sixteen parameters of two sets in DriveParameters order.
std::vector<ComparedParameter> CompareParameterSets(const ParameterSet& first,
                                                    const ParameterSet& second);

// How many of the rows differ.
int DifferingCount(const std::vector<ComparedParameter>& rows);

// "Proportional Gain: file 1000, drive 1200": one differing row as diff prints it, each value
// after the name of the set it comes from.
QString DifferenceLine(const ComparedParameter& row, const QString& firstName,
                       const QString& secondName);

// The whole comparison as tab-separated text with a heading line, for the clipboard:
// "Register\tParameter\tUnit\t<first>\t<second>\tDiffers", one line per parameter, "yes" on
// the differing ones.
QString ComparisonText(const std::vector<ComparedParameter>& rows, const QString& firstName,
                       const QString& secondName);

}  // namespace veltrane::parameters
