#include "ui/main/parameter_file.h"

#include "link/translation.h"
#include "parameters/file_io.h"
#include "parameters/parameter_ranges.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::main {

using namespace parameters;

namespace {

using ui::Message;
using ui::MessageButtons;
using ui::MessageIcon;

constexpr const char* kLoadTitle = QT_TRANSLATE_NOOP("ui_main", "Prompt");
constexpr const char* kSaveTitle = QT_TRANSLATE_NOOP("ui_main", "Save file");

QString loadTitle() {
    return link::translated("ui_main", kLoadTitle);
}
QString saveTitle() {
    return link::translated("ui_main", kSaveTitle);
}

}  // namespace

void LoadParameterFile(AppState& state, FileDialogs& dialogs, ui::MessageService& messages) {
    const std::optional<QString> fileName = dialogs.openFileName(ParameterFileFilter());
    if (!fileName) return;

    const FileContents file = ReadWholeFile(*fileName, kMostParameterFileBytes);
    if (!file.ok()) {
        messages.show(
            {ReadFailureText(file), loadTitle(), MessageButtons::Ok, MessageIcon::Warning});
        return;
    }
    const QByteArray& bytes = file.bytes;

    // All sixteen lines are checked before anything changes, so "Save To Drive" never sees
    // half of one set and half of another.
    const ParameterFileContents contents = ParseParameterFile(bytes);
    if (!contents.ok()) {
        messages.show({link::translated("ui_main", "%1 The parameter set was not changed.")
                           .arg(contents.error),
                       loadTitle(), MessageButtons::Ok, MessageIcon::Warning});
        return;
    }
    state.ParameterNames = contents.names;
    state.DriveParameters = contents.values;
    state.ParametersKnown.fill(true);
    messages.show({link::translated("ui_main", "Read config OK!"), loadTitle(), MessageButtons::Ok,
                   MessageIcon::Information});
    // The file is taken as it is; what the tool would not write unasked is named at once.
    if (const QStringList outside = OutOfRangeEntries(state.DriveParameters); !outside.isEmpty()) {
        messages.show({toolkitText(kOutOfRangeLoaded).arg(outside.join(QStringLiteral(", "))),
                       loadTitle(), MessageButtons::Ok, MessageIcon::Warning});
    }
}

void SaveParameterFile(AppState& state, FileDialogs& dialogs, ui::MessageService& messages) {
    if (FirstBadEntry(state.ParameterNames, state.DriveParameters)) {
        messages.show({link::translated("ui_main", "Data error,please read frist!"),
                       link::translated("ui_main", "Data Error"), MessageButtons::Ok,
                       MessageIcon::Warning});
        return;
    }
    const std::optional<QString> fileName = dialogs.saveFileName(ParameterFileFilter());
    if (!fileName) return;

    const QByteArray bytes = FormatParameterFile(state.ParameterNames, state.DriveParameters);
    // The chosen file is replaced only once the new one is complete: a full disk or a lost
    // network share leaves the old file as it was.
    const QString failed = WriteWholeFile(*fileName, bytes);
    if (!failed.isEmpty()) {
        messages.show({link::translated("ui_main", "Could not save the file: %1").arg(failed),
                       saveTitle(), MessageButtons::Ok, MessageIcon::Warning});
        return;
    }
    messages.show({link::translated("ui_main", "Save file OK!"), saveTitle(), MessageButtons::Ok,
                   MessageIcon::Information});
}

}  // namespace veltrane::ui::main
