#pragma once

#include <vector>

#include <QString>

#include "parameters/set_comparison.h"

namespace veltrane::ui::compare {

// Where a set to compare comes from.
enum class SetSource {
    DriveNow,   // the tool's copy of what the drive holds (DriveParameters)
    AtConnect,  // the set read when the port was opened
    File,       // a parameter file, read as "Open" reads it
    Factory,    // FactoryDefaults
};
inline constexpr SetSource kSetSources[] = {SetSource::DriveNow, SetSource::AtConnect,
                                            SetSource::File, SetSource::Factory};

// The controls of the "Compare" window as its controller sees them.
class CompareView {
public:
    virtual ~CompareView() = default;

    // The two choices the boxes show.
    virtual void showSources(SetSource first, SetSource second) = 0;
    // The table: one row per parameter under the two sets' headings, differing rows marked;
    // no rows when a set is not there to compare.
    virtual void showRows(const QString& firstHeading, const QString& secondHeading,
                          const std::vector<parameters::ComparedParameter>& rows) = 0;
    // Below the table: how many differ, or why nothing is compared.
    virtual void setSummary(const QString& text) = 0;
    // "&Read again": enabled while the port is open.
    virtual void setReadAgainEnabled(bool enabled) = 0;
    // "Co&py": the text goes to the clipboard.
    virtual void copyToClipboard(const QString& text) = 0;
};

}  // namespace veltrane::ui::compare
