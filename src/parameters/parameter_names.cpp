/*
 * Turns the known flags in AppState into the text that refuses a download, and fills the state's
 * names from the register map. The list from UnknownParameterNames feeds DownloadRefusedUnknown,
 * which needs at least one caption; an empty list means no entry is unknown.
 */
#include "parameters/parameter_names.h"

#include "link/translation.h"
#include "parameters/register_map.h"

namespace veltrane::parameters {

QStringList UnknownParameterNames(const AppState& state) {
    QStringList names;
    for (int i = 0; i < kParameterCount; ++i) {
        // The caption depends on the index alone, so names held in ParameterNames do not change
        // it.
        if (!state.ParametersKnown.at(static_cast<std::size_t>(i))) names << ParameterCaption(i);
    }
    return names;
}

QString DownloadRefusedUnknown(const QStringList& unknown) {
    // Three captions A, B, C become "A, B and C". Both parts go in through one arg call, so a "%2"
    // inside a caption stays text.
    const QString list =
        unknown.size() == 1
            ? unknown.front()
            : link::translated("parameters", "%1 and %2")
                  .arg(unknown.mid(0, unknown.size() - 1).join(QStringLiteral(", ")),
                       unknown.back());
    // The list is filled in last, after both counts, so a percent sign in it is not taken for a
    // placeholder.
    return (unknown.size() == 1
                ? link::translated(
                      "parameters",
                      "Download refused: %1 of the %2 parameters (%3) has not been read from the "
                      "drive or loaded from a file since the port was opened. Read the set again "
                      "(Drive > Connect To Drive: Close, then Open) or load a parameter file "
                      "(File > Open). Nothing was written.")
                : link::translated(
                      "parameters",
                      "Download refused: %1 of the %2 parameters (%3) have not been read from "
                      "the drive or loaded from a file since the port was opened. Read the set "
                      "again (Drive > Connect To Drive: Close, then Open) or load a parameter "
                      "file (File > Open). Nothing was written."))
        .arg(unknown.size())
        .arg(kParameterCount)
        .arg(list);
}

void BuildParameterNames(AppState& state) {
    // Overwrites every held name; values and known flags stay untouched.
    for (int i = 0; i < kParameterCount; ++i) {
        state.ParameterNames[i] = ParameterNameAsHeld(i);
    }
}

}  // namespace veltrane::parameters
