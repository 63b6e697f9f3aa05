/*
 * Compares two parameter sets and words the result for display or copying. CompareParameterSets
 * builds one row per table entry, in table order, with both values already formatted and the
 * differs flag set. The other functions work from those rows alone and never go back to the
 * numbers.
 */
#include "parameters/set_comparison.h"

#include "link/translation.h"

#include <algorithm>

#include "parameters/parameter_file_format.h"
#include "parameters/register_map.h"

namespace veltrane::parameters {

std::vector<ComparedParameter> CompareParameterSets(const ParameterSet& first,
                                                    const ParameterSet& second) {
    std::vector<ComparedParameter> rows;
    rows.reserve(kParameterCount);
    for (int i = 0; i < kParameterCount; ++i) {
        ComparedParameter row;
        row.index = i;
        const auto at = static_cast<std::size_t>(i);
        row.reg = StoredRegister(i);
        row.name = ParameterCaption(i);
        const std::string_view unit = kStoredParameters.at(at).unit;
        row.unit = QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()));
        row.first = FormatParameterValue(first[at]).trimmed();
        row.second = FormatParameterValue(second[at]).trimmed();
        // The texts are compared, not the floats, so two values that format alike count as equal.
        row.differs = row.first != row.second;
        rows.push_back(row);
    }
    return rows;
}

int DifferingCount(const std::vector<ComparedParameter>& rows) {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(),
                                          [](const ComparedParameter& r) { return r.differs; }));
}

QString DifferenceLine(const ComparedParameter& row, const QString& firstName,
                       const QString& secondName) {
    // One arg() call fills all five places, so a "%1" inside a set's name is not replaced in turn.
    return link::translated("parameters", "%1: %2 %3, %4 %5")
        .arg(row.name, firstName, row.first, secondName, row.second);
}

QString ComparisonText(const std::vector<ComparedParameter>& rows, const QString& firstName,
                       const QString& secondName) {
    QString text = link::translated("parameters", "Register\tParameter\tUnit\t%1\t%2\tDiffers\n")
                       .arg(firstName, secondName);
    for (const ComparedParameter& row : rows) {
        // The six fields must keep the order of the heading's columns. An equal row ends in a tab,
        // its last field being empty.
        text += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                    .arg(row.reg)
                    .arg(row.name, row.unit, row.first, row.second,
                         row.differs ? link::translated("parameters", "yes") : QString());
    }
    return text;
}

}  // namespace veltrane::parameters
