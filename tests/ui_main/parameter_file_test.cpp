/*
 * Runs the save and load commands on real files in a temporary directory, with dialogs that answer
 * from a script and messages that are recorded instead of shown. A test gives the dialogs a path
 * or leaves them on Cancel, calls a command, and then compares the parameter set, the bytes on
 * disk and the recorded messages. Loading is held to all or nothing: a file that is refused leaves
 * values and names as they were. Several tests build their input by formatting the current set and
 * altering one line, so they depend on the layout that saving produces.
 */
#include <algorithm>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include "parameters/app_state.h"
#include "parameters/qt_print.h"
#include "support/fakes.h"
#include "ui/main/parameter_commands.h"
#include "ui/main/parameter_file.h"

namespace veltrane::parameters {
namespace {

using ui::FileDialogs;
using ui::MessageIcon;
using ui::main::LoadParameterFile;
using ui::main::SaveParameterFile;

// The dialogs answer with a path, or Cancel when there is none; the filters they were
// given are kept.
class ScriptedDialogs final : public FileDialogs {
public:
    // The filter is noted before the answer is given, so a cancelled dialog leaves a trace too.
    // The answer is not used up: a second call gets the same path until the test changes it.
    std::optional<QString> openFileName(const QString& filter) override {
        filters.push_back(filter);
        ++opened;
        return openAnswer;
    }
    std::optional<QString> saveFileName(const QString& filter) override {
        filters.push_back(filter);
        ++saved;
        return saveAnswer;
    }
    // Both answers start empty, which stands for Cancel. A test that expects a dialog to succeed
    // has to set the matching one first.
    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    std::vector<QString> filters;
    int opened = 0;
    int saved = 0;
};

// GoogleTest builds a new fixture for each test, so the directory, the set, the dialog answers and
// the recorded messages never carry over.
class ParameterFileCommands : public ::testing::Test {
protected:
    ParameterFileCommands() {
        // The names have to be there before a save, because a set with an empty name is refused
        // before the dialog opens.
        BuildParameterNames(state);
        // Position decides the meaning: index 2 is the current value, index 3 the micro step and
        // index 10 the idle current. Line n of a parameter file holds index n - 1, which is how
        // the line numbers in the error texts below are found.
        state.DriveParameters = {1000, 200, 2.5F, 16,   3500, 1608, 0, 1,
                                 128,  256, 50,   2000, 1,    6000, 6, 0};
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    static void writeFile(const QString& fileName, const QByteArray& bytes) {
        QFile file(fileName);
        // WriteOnly truncates, so a name can be used again without keeping an earlier, longer
        // content. A failing ASSERT returns from this helper only; the calling test runs on,
        // already marked as failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray readFile(const QString& fileName) {
        QFile file(fileName);
        // A file that cannot be opened gives an empty array, which then fails the comparison with
        // the expected content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    AppState state;
    ScriptedDialogs dialogs;
    testing::RecordingMessages messages;
};

TEST_F(ParameterFileCommands, SaveWritesTheSetAndSaysSo) {
    dialogs.saveAnswer = path("set.txt");
    SaveParameterFile(state, dialogs, messages);

    EXPECT_EQ(readFile(path("set.txt")),
              FormatParameterFile(state.ParameterNames, state.DriveParameters));
    // Pins the layout literally, since the comparison above uses the same formatter on both sides:
    // a space stands after the value, before CR LF.
    EXPECT_TRUE(readFile(path("set.txt")).contains("User Set Current Value = 2.5 \r\n"));
    ASSERT_EQ(messages.shown.size(), 1U);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Save file OK!"));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Save file"));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    // Comparing the whole list also proves that just one dialog was opened.
    EXPECT_EQ(dialogs.filters, std::vector<QString>{QStringLiteral("text(*.txt)|*.txt")});
}

TEST_F(ParameterFileCommands, RoundTrip) {
    dialogs.saveAnswer = path("set.txt");
    dialogs.openAnswer = path("set.txt");
    // A copy from before the save, so the comparison would also notice a save that altered the
    // state.
    const AppState saved = state;
    SaveParameterFile(state, dialogs, messages);

    // Values, names and known flags are all emptied, so whatever is found after the load can only
    // have come from the file.
    state.DriveParameters = {};
    state.ParameterNames = {};
    state.ParametersKnown = {};
    LoadParameterFile(state, dialogs, messages);

    EXPECT_EQ(state.DriveParameters, saved.DriveParameters);
    // A loaded set is known whole: "Save To Drive" may send it.
    EXPECT_EQ(std::count(state.ParametersKnown.begin(), state.ParametersKnown.end(), true), 16);
    EXPECT_EQ(state.ParameterNames, saved.ParameterNames);
    // The first message belongs to the save, the second to the load.
    ASSERT_EQ(messages.shown.size(), 2U);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("Read config OK!"));
    EXPECT_EQ(messages.shown[1].title, QStringLiteral("Prompt"));
    EXPECT_EQ(messages.shown[1].icon, MessageIcon::Information);
}

TEST_F(ParameterFileCommands, SavingReplacesAnExistingFileWhole) {
    // Far longer than sixteen short lines. Writing over the start without truncating would leave a
    // tail of x behind and fail the comparison.
    writeFile(path("set.txt"), QByteArray(4000, 'x'));
    dialogs.saveAnswer = path("set.txt");
    SaveParameterFile(state, dialogs, messages);
    EXPECT_EQ(readFile(path("set.txt")),
              FormatParameterFile(state.ParameterNames, state.DriveParameters));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("set.txt")});
}

TEST_F(ParameterFileCommands, LoadingAFileWithADecimalComma) {
    QByteArray old = FormatParameterFile(state.ParameterNames, state.DriveParameters);
    // Only index 2 has a fraction, so this touches one line: its value becomes 2,5.
    old.replace("2.5", "2,5");
    writeFile(path("old.txt"), old);
    // Cleared after the file was formatted; otherwise the 2.5 already in memory would hide a load
    // that skipped the value.
    state.DriveParameters[2] = 0.0F;
    dialogs.openAnswer = path("old.txt");
    LoadParameterFile(state, dialogs, messages);
    EXPECT_EQ(state.DriveParameters[2], 2.5F);
    EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("Read config OK!")});
}

// A file is taken as it is, and the values outside the tool's ranges are named at once.
TEST_F(ParameterFileCommands, AFileWithValuesOutsideTheRangesLoadsAndNamesThem) {
    state.DriveParameters = {1000, 200, 1.0F, 5000, 0, 0, 0, 0, 128, 128, 50, 2000, 0, 1000, 0, 0};
    writeFile(path("wide.txt"), FormatParameterFile(state.ParameterNames, state.DriveParameters));
    // The set in memory goes back to a value within 1..512, so the 5000 checked below must come
    // from the file.
    state.DriveParameters[3] = 16.0F;
    dialogs.openAnswer = path("wide.txt");
    LoadParameterFile(state, dialogs, messages);
    EXPECT_EQ(state.DriveParameters[3], 5000.0F);
    // The order counts: the success message comes first and the warning after it. Only index 3 is
    // named, so the zeros elsewhere in this set count as within their ranges.
    EXPECT_EQ(messages.texts(),
              (std::vector<QString>{QStringLiteral("Read config OK!"),
                                    QStringLiteral("The file holds values outside the tool's "
                                                   "ranges: User Set Micro Step = 5000 (1..512). "
                                                   "Save To Drive asks before it writes them.")}));
    EXPECT_EQ(messages.shown.back().icon, MessageIcon::Warning);
}

TEST_F(ParameterFileCommands, MalformedFilesChangeNothing) {
    const QByteArray good = FormatParameterFile(state.ParameterNames, state.DriveParameters);
    QByteArray tenLines;
    for (const QByteArray& line : good.split('\n').mid(0, 10)) tenLines += line + '\n';
    QByteArray noEquals = good;
    noEquals.replace("Phase1 = 1608", "Phase1 1608");
    QByteArray notNumber = good;
    notNumber.replace("Amplitude2 = 0", "Amplitude2 = abc");
    QByteArray outOfRange = good;
    // The register holds the current times 1024: 2.5 becomes 2560, which fits, while 64 becomes
    // 65536, one more than 16 bits can hold.
    outOfRange.replace("User Set Current Value = 2.5", "User Set Current Value = 64");

    const std::vector<std::pair<QByteArray, QString>> table{
        {tenLines, "Line 11: missing; the file has only 10 lines and a parameter file has 16."},
        {noEquals, "Line 6: there is no \"=\" between the name and the value."},
        {notNumber, "Line 7: \"abc\" is not a number."},
        {outOfRange,
         "Line 3: 64 cannot be sent to the drive: register 31 takes 0 to 65535, and 64 x 1024 is "
         "65536."},
    };
    // Every line differs from the file's, so a partial load would show.
    for (const auto& [bytes, error] : table) {
        AppState before;
        before.DriveParameters.fill(7.0F);
        before.ParameterNames.fill(QStringLiteral("kept "));
        // Replacing the whole state also wipes anything an earlier row might have left.
        state = before;
        // Without this the messages of earlier rows would add up and the count of one below would
        // fail from the second row on.
        messages.shown.clear();
        writeFile(path("bad.txt"), bytes);
        dialogs.openAnswer = path("bad.txt");

        LoadParameterFile(state, dialogs, messages);

        EXPECT_EQ(state.DriveParameters, before.DriveParameters) << error.toStdString();
        EXPECT_EQ(state.ParameterNames, before.ParameterNames) << error.toStdString();
        // Fatal on purpose: with an empty list the accesses to the first message would be out of
        // bounds. It ends the whole test, so later rows are not tried.
        ASSERT_EQ(messages.shown.size(), 1U);
        EXPECT_EQ(messages.shown[0].text,
                  error + QStringLiteral(" The parameter set was not changed."));
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("Prompt"));
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
    }
}

TEST_F(ParameterFileCommands, AnEmptyNameLoadsAndThenSaveAsIsRefused) {
    QByteArray file = FormatParameterFile(state.ParameterNames, state.DriveParameters);
    // Index 10 loses its name and keeps its value. The line still has its equals sign, so the
    // loader accepts it with an empty name.
    file.replace("Idle Current = 50", "= 50");
    writeFile(path("noname.txt"), file);
    dialogs.openAnswer = path("noname.txt");
    dialogs.saveAnswer = path("out.txt");

    LoadParameterFile(state, dialogs, messages);
    // The refusal below rests on this; if the name had survived, the save would go through for a
    // good reason.
    ASSERT_TRUE(state.ParameterNames[10].isEmpty());
    SaveParameterFile(state, dialogs, messages);

    EXPECT_EQ(dialogs.saved, 0);  // refused before any dialog
    EXPECT_FALSE(QFile::exists(path("out.txt")));
    ASSERT_EQ(messages.shown.size(), 2U);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("Data error,please read frist!"));
    EXPECT_EQ(messages.shown[1].title, QStringLiteral("Data Error"));
    EXPECT_EQ(messages.shown[1].icon, MessageIcon::Warning);
}

TEST_F(ParameterFileCommands, SavingRightAfterStartWritesZeros) {
    // Only the values are cleared. The names from the fixture stay, so the save is not refused.
    state.DriveParameters = {};
    dialogs.saveAnswer = path("zeros.txt");
    SaveParameterFile(state, dialogs, messages);
    const QByteArray file = readFile(path("zeros.txt"));
    // The pattern begins at the equals sign, so a value that merely ends in 0, such as 1000, would
    // not be counted.
    EXPECT_EQ(file.count("= 0 \r\n"), 16);
    EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("Save file OK!")});
}

TEST_F(ParameterFileCommands, CancelIsSilent) {
    const AppState before = state;
    LoadParameterFile(state, dialogs, messages);
    SaveParameterFile(state, dialogs, messages);
    // One call of each dialog shows that both commands got as far as asking, so the silence comes
    // from Cancel and not from an early return.
    EXPECT_EQ(dialogs.opened, 1);
    EXPECT_EQ(dialogs.saved, 1);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(state.DriveParameters, before.DriveParameters);
    EXPECT_EQ(state.ParameterNames, before.ParameterNames);
}

TEST_F(ParameterFileCommands, AFileThatCannotBeWrittenIsReported) {
    dialogs.saveAnswer = path("no/such/folder/set.txt");
    SaveParameterFile(state, dialogs, messages);
    ASSERT_EQ(messages.shown.size(), 1U);
    // Only the start is fixed, because the rest is the system's reason. The size check below makes
    // sure that some reason follows.
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Could not save the file: ")))
        << messages.shown[0].text.toStdString();
    EXPECT_GT(messages.shown[0].text.size(), QStringLiteral("Could not save the file: ").size());
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Save file"));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
}

TEST_F(ParameterFileCommands, AFileThatCannotBeOpenedIsReported) {
    const AppState before = state;
    // Nothing creates this file, so the open itself fails and the set must stay untouched.
    dialogs.openAnswer = path("missing.txt");
    LoadParameterFile(state, dialogs, messages);
    ASSERT_EQ(messages.shown.size(), 1U);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Could not open the file: ")));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Prompt"));
    EXPECT_EQ(state.DriveParameters, before.DriveParameters);
}

#ifdef Q_OS_LINUX
// "Open" on a FIFO nobody writes to says so at once instead of hanging the window; a read
// that fails is reported as such, not as an empty file.
TEST_F(ParameterFileCommands, AFileThatCannotBeReadSaysWhy) {
    const QString fifo = path("set.fifo");
    // The system call takes bytes, so the path goes through Qt's file name encoding first. The
    // mode lets the owner read and write, so permissions are not what stops the open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const AppState before = state;
    // The two rows fail at different stages. The FIFO is turned down at the open; the process
    // memory file opens, but reading at offset 0 gives an input/output error because nothing is
    // mapped at that address.
    for (const auto& [file, text] :
         {std::pair{fifo,
                    QStringLiteral("Could not open the file: it is a FIFO, not a regular file")},
          std::pair{QStringLiteral("/proc/self/mem"),
                    QStringLiteral("Could not read the file: Input/output error")}}) {
        messages.shown.clear();
        dialogs.openAnswer = file;
        LoadParameterFile(state, dialogs, messages);
        ASSERT_EQ(messages.shown.size(), 1U);
        EXPECT_EQ(messages.shown[0].text, text);
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
        EXPECT_EQ(state.DriveParameters, before.DriveParameters);
    }
}

TEST_F(ParameterFileCommands, SavingToADeviceWritesItAndSaysWhyItFailed) {
    state.ParameterNames[0] = QStringLiteral("Proportional Gain ");
    // This Linux device accepts an open and fails each write with "no space left", so the error
    // shows up only when the bytes are really written out.
    dialogs.saveAnswer = QStringLiteral("/dev/full");
    SaveParameterFile(state, dialogs, messages);
    ASSERT_EQ(messages.shown.size(), 1U);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("Could not save the file: No space left on device"));
}
#endif

}  // namespace
}  // namespace veltrane::parameters
