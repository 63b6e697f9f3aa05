#pragma once

#include <cstdint>
#include <vector>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace veltrane::cli {

// Every option of veltrane-cli, one row each in optionTable(). The commands' rows name their
// options by these.
enum class Opt {
    Port,
    Demo,
    Quiet,
    Trace,
    Fast,
    ReplyWait,
    Stats,
    Version,
    Help,
    Output,
    Json,
    NoCommit,
    Round,
    ByPosition,
    Factory,
    Yes,
    Clear,
    Release,
    Interval,
    Count,
    Kp,
    Ki,
    Amps,
    Restore,
    Csv,
    Png,
    MaxTests,
    Report,
    WithErrors,
    RetryFailed,
    // A device server behind TLS.
    TlsCa,
    TlsCert,
    TlsKey,
    TlsPin,
    Probe,
    // the recorder's watch
    Registers,
    Duration,
};

// Who reads an option: the program whatever the command, the commands that list it, or the
// many-drives front end alone (the program per port never sees it).
enum class OptionReach { Program, Command, ManyDrives };

struct OptionRow {
    Opt id;
    QStringList names;  // a short name first, the long name last
    QString valueName;  // empty for a switch
    // What it does, in English (QT_TRANSLATE_NOOP in context "cli"); the commands it goes
    // with are their rows' to say (command_table.h). A many-drives option's lines are
    // separated by '\n'.
    const char* about;
    OptionReach reach;
    // The figures that fill the text's %1, %2, worded when the help is shown.
    QStringList (*aboutArguments)() = nullptr;

    // What it does in the user's language.
    QString description() const;

    QString longName() const { return names.back(); }
    bool takesValue() const { return !valueName.isEmpty(); }
    // As it is written on a command line by its first name: "-o", "--trace".
    QString flag() const;
};

// The options in the order the help lists them.
const std::vector<OptionRow>& optionTable();
const OptionRow& optionRow(Opt id);
// optionRow(id).flag(): "-o", "--trace".
QString OptionFlag(Opt id);
// The row of the option with this name (any of its names), or nullptr.
const OptionRow* optionNamed(const QString& name);

// --reply-wait's value read (0..link::kMostReplyWaitMs): the milliseconds, or the usage error's
// text.
struct ReplyWait {
    std::uint32_t ms = 0;
    QString error;  // empty when the value is good
};
ReplyWait readReplyWait(const QString& text);

// A parser that knows the program's and the commands' options, "-by-position" read as
// "--by-position". describe gives the text the parser's help shows for an option (its
// description when none is given).
using OptionDescriber = QString (*)(const OptionRow& option);
void addProgramOptions(QCommandLineParser& parser, OptionDescriber describe = nullptr);

// Whether a parser that has read the arguments saw the option, and its value (the last one
// given; empty when none).
bool OptionGiven(const QCommandLineParser& parser, Opt option);
QString OptionText(const QCommandLineParser& parser, Opt option);

}  // namespace veltrane::cli
