#include "parameters/parameter_names.h"

#include "parameters/register_map.h"

namespace veltrane::parameters {

QStringList UnknownParameterNames(const AppState& state) {
    QStringList names;
    for (int i = 0; i < kParameterCount; ++i) {
        if (!state.ParametersKnown.at(static_cast<std::size_t>(i))) names << ParameterName(i);
    }
    return names;
}

QString DownloadRefusedUnknown(const QStringList& unknown) {
    const QString list = unknown.size() == 1
                             ? unknown.front()
                             : unknown.mid(0, unknown.size() - 1).join(QStringLiteral(", ")) +
                                   QStringLiteral(" and ") + unknown.back();
    return QStringLiteral(
               "Download refused: %1 of the %2 parameters (%3) %4 not been read from the drive "
               "or loaded from a file since the port was opened. Read the set again (Drive > "
               "Connect To Drive: Close, then Open) or load a parameter file (File > Open). "
               "Nothing was written.")
        .arg(unknown.size())
        .arg(kParameterCount)
        .arg(list, unknown.size() == 1 ? QStringLiteral("has") : QStringLiteral("have"));
}

void BuildParameterNames(AppState& state) {
    for (int i = 0; i < kParameterCount; ++i) {
        state.ParameterNames[i] = ParameterNameAsHeld(i);
    }
}

}  // namespace veltrane::parameters
