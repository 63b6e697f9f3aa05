#include "ui/main/parameter_file.h"

#include "parameters/file_io.h"
#include "parameters/parameter_ranges.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::main {

using namespace parameters;

namespace {

using ui::Message;
using ui::MessageButtons;
using ui::MessageIcon;

const QString kLoadTitle = QStringLiteral("Prompt");
const QString kSaveTitle = QStringLiteral("Save file");

}  // namespace

void LoadParameterFile(AppState& state, FileDialogs& dialogs, ui::MessageService& messages) {
    const std::optional<QString> fileName = dialogs.openFileName(kParameterFileFilter);
    if (!fileName) return;

    const FileContents file = ReadWholeFile(*fileName, kMostParameterFileBytes);
    if (!file.ok()) {
        const QString text = file.opened ? QStringLiteral("Could not read the file: %1")
                                         : QStringLiteral("Could not open the file: %1");
        messages.show({text.arg(file.error), kLoadTitle, MessageButtons::Ok, MessageIcon::Warning});
        return;
    }
    const QByteArray& bytes = file.bytes;

    // All sixteen lines are checked before anything changes, so "Save To Drive" never sees
    // half of one set and half of another.
    const ParameterFileContents contents = ParseParameterFile(bytes);
    if (!contents.ok()) {
        messages.show({contents.error + QStringLiteral(" The parameter set was not changed."),
                       kLoadTitle, MessageButtons::Ok, MessageIcon::Warning});
        return;
    }
    state.ParameterNames = contents.names;
    state.DriveParameters = contents.values;
    state.ParametersKnown.fill(true);
    messages.show({QStringLiteral("Read config OK!"), kLoadTitle, MessageButtons::Ok,
                   MessageIcon::Information});
    // The file is taken as it is; what the tool would not write unasked is named at once.
    if (const QStringList outside = OutOfRangeEntries(state.DriveParameters); !outside.isEmpty()) {
        messages.show({kOutOfRangeLoaded.arg(outside.join(QStringLiteral(", "))), kLoadTitle,
                       MessageButtons::Ok, MessageIcon::Warning});
    }
}

void SaveParameterFile(AppState& state, FileDialogs& dialogs, ui::MessageService& messages) {
    if (FirstBadEntry(state.ParameterNames, state.DriveParameters)) {
        messages.show({QStringLiteral("Data error,please read frist!"),
                       QStringLiteral("Data Error"), MessageButtons::Ok, MessageIcon::Warning});
        return;
    }
    const std::optional<QString> fileName = dialogs.saveFileName(kParameterFileFilter);
    if (!fileName) return;

    const QByteArray bytes = FormatParameterFile(state.ParameterNames, state.DriveParameters);
    // The chosen file is replaced only once the new one is complete: a full disk or a lost
    // network share leaves the old file as it was.
    const QString failed = WriteWholeFile(*fileName, bytes);
    if (!failed.isEmpty()) {
        messages.show({QStringLiteral("Could not save the file: %1").arg(failed), kSaveTitle,
                       MessageButtons::Ok, MessageIcon::Warning});
        return;
    }
    messages.show({QStringLiteral("Save file OK!"), kSaveTitle, MessageButtons::Ok,
                   MessageIcon::Information});
}

}  // namespace veltrane::ui::main
