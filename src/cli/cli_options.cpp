/*
 * Turns one table of option rows into what the rest of the program needs: a configured
 * QCommandLineParser, lookups by id or by name, and help texts in the user's language. The table
 * is built at its first use and then shared, unchanged, by the functions below. addProgramOptions
 * loads a parser from it, the caller has that parser read the arguments, and OptionGiven and
 * OptionText then ask the parser by the row's long name. Texts are stored in English with
 * placeholders; description() translates and fills them at the moment they are asked for.
 */
#include "cli/cli_options.h"

#include "cli/watch_options.h"
#include "link/translation.h"
#include "link/network_address.h"
#include "parameters/register_map.h"
#include "link/reply_wait.h"
#include "parameters/parameter_ranges.h"
#include "recorder/recorded_registers.h"

namespace veltrane::cli {

namespace {

// Row order is help order and differs from the order of Opt (TlsCa is the second row here but
// comes after RetryFailed there), so rows are found by id, never by index. In names the short one
// comes first and the long one last, because flag() takes the front and longName() the back.
// Leaving valueName empty makes the option a switch. A Command text reads on after the command
// names the help puts before it, as in "write, diff: ...".
std::vector<OptionRow> buildTable() {
    using R = OptionReach;
    // Names and value names become QString here, while about stays the plain literal, since that
    // is the key the translation is looked up by. The figures are lambdas without captures so that
    // they fit the plain function pointer aboutArguments; rows without figures leave it null.
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    return {
        {Opt::Port,
         {s("port")},
         s("P"),
         QT_TRANSLATE_NOOP("cli", "Serial port: a number as the connection dialog numbers them (1..12, then the ports "
           "past them), COMn (1..256), a device path, or a serial device server: %1, or a "
           "network port kept in the connection dialog, by its number (1001 on, as ports lists "
           "them) or its name. Default 1."),
         R::Program,
         [] { return QStringList{link::allSchemesText()}; }},
        // A device server behind TLS: how it is trusted and how we show ourselves to it.
        {Opt::TlsCa,
         {s("tls-ca")},
         s("FILE"),
         QT_TRANSLATE_NOOP("cli", "TLS: trust the authorities in FILE (PEM) instead of the system's for the server's "
           "certificate."),
         R::Program},
        {Opt::TlsCert,
         {s("tls-cert")},
         s("FILE"),
         QT_TRANSLATE_NOOP("cli", "TLS: our client certificate (PEM), sent where the server asks for one; with "
           "--tls-key."),
         R::Program},
        {Opt::TlsKey,
         {s("tls-key")},
         s("FILE"),
         QT_TRANSLATE_NOOP("cli", "TLS: the client certificate's private key (PEM), readable by its owner only."),
         R::Program},
        {Opt::TlsPin,
         {s("tls-pin")},
         s("SHA256"),
         QT_TRANSLATE_NOOP("cli", "TLS: take the server's certificate only if its SHA-256 fingerprint is this (64 hex "
           "digits, colons allowed), whoever signed it."),
         R::Program},
        {Opt::Demo,
         {s("demo")},
         {},
         QT_TRANSLATE_NOOP("cli", "Talk to the built-in simulated drive, no hardware."),
         R::Program},
        {Opt::Quiet, {s("quiet")}, {}, QT_TRANSLATE_NOOP("cli", "No progress and no notes; errors only."), R::Program},
        {Opt::Trace,
         {s("trace")},
         s("FILE"),
         QT_TRANSLATE_NOOP("cli", "Every request and reply into FILE (\"-\": standard error), for support."),
         R::Program},
        {Opt::Fast,
         {s("fast")},
         {},
         QT_TRANSLATE_NOOP("cli", "Take each reply as soon as it has arrived instead of after the drive's fixed waits."),
         R::Program},
        {Opt::ReplyWait,
         {s("reply-wait")},
         s("MS"),
         QT_TRANSLATE_NOOP("cli", "An extra wait for each reply, 0..%1 milliseconds, for a drive behind a slow "
           "network or device server."),
         R::Program,
         [] { return QStringList{QString::number(link::kMostReplyWaitMs)}; }},
        {Opt::Stats,
         {s("stats")},
         {},
         QT_TRANSLATE_NOOP("cli", "At the end, the link's figures on standard error: requests, replies, retries, "
           "time-outs, replies set aside, failed checks and the round trip."),
         R::Program},
        {Opt::Version, {s("version")}, {}, QT_TRANSLATE_NOOP("cli", "Show the version."), R::Program},
        {Opt::Help,
         {s("h"), s("help")},
         {},
         QT_TRANSLATE_NOOP("cli", "Show this help; with a command, that command's."),
         R::Program},
        {Opt::Output,
         {s("o"), s("output")},
         s("FILE"),
         QT_TRANSLATE_NOOP("cli", "write the set to FILE in the windows' format (\"-\": standard output)."),
         R::Command},
        {Opt::Json,
         {s("json")},
         {},
         QT_TRANSLATE_NOOP("cli", "JSON instead of a file (write and diff take it back)."),
         R::Command},
        {Opt::NoCommit, {s("no-commit")}, {}, QT_TRANSLATE_NOOP("cli", "leave the EEPROM as it is."), R::Command},
        {Opt::Round,
         {s("round")},
         {},
         QT_TRANSLATE_NOOP("cli", "a value its register cannot hold exactly becomes the nearest one it "
           "holds (said on standard error) instead of being refused."),
         R::Command},
        {Opt::ByPosition,
         {s("by-position")},
         {},
         QT_TRANSLATE_NOOP("cli", "take the first %1 lines in register order whatever their names "
           "say, as the windows' Open does."),
         R::Command,
         [] { return QStringList{parameters::ParameterCountWords()}; }},
        {Opt::Factory,
         {s("factory")},
         {},
         QT_TRANSLATE_NOOP("cli", "compare the drive with the factory values instead of a file."),
         R::Command},
        {Opt::Yes, {s("yes")}, {}, QT_TRANSLATE_NOOP("cli", "go ahead."), R::Command},
        {Opt::Clear, {s("clear")}, {}, QT_TRANSLATE_NOOP("cli", "clear all records."), R::Command},
        {Opt::Release, {s("release")}, {}, QT_TRANSLATE_NOOP("cli", "release the protection state."), R::Command},
        {Opt::Interval,
         {s("interval")},
         s("MS"),
         QT_TRANSLATE_NOOP("cli", "the time between lines, %1 (default 500)."),
         R::Command,
         [] { return QStringList{IntervalRangeText()}; }},
        {Opt::Count, {s("count")}, s("N"), QT_TRANSLATE_NOOP("cli", "stop after N lines."), R::Command},
        {Opt::Kp,
         {s("kp")},
         s("N"),
         QT_TRANSLATE_NOOP("cli", "proportional gain, a whole number %1."),
         R::Command,
         [] { return QStringList{parameters::RangeText(parameters::entry::kProportionalGain)}; }},
        {Opt::Ki,
         {s("ki")},
         s("N"),
         QT_TRANSLATE_NOOP("cli", "integral gain, a whole number %1."),
         R::Command,
         [] { return QStringList{parameters::RangeText(parameters::entry::kIntegralGain)}; }},
        {Opt::Amps,
         {s("amps")},
         s("A"),
         QT_TRANSLATE_NOOP("cli", "step amplitude in amperes, up to 5."),
         R::Command},
        {Opt::Restore,
         {s("restore")},
         {},
         QT_TRANSLATE_NOOP("cli", "put the drive's own gains back after the test (without it the test's gains "
           "stay)."),
         R::Command},
        {Opt::Csv,
         {s("csv")},
         s("FILE"),
         QT_TRANSLATE_NOOP("cli", "the capture (watch: the recording) as CSV into FILE."),
         R::Command},
        {Opt::Png,
         {s("png")},
         s("FILE"),
         QT_TRANSLATE_NOOP("cli", "the plot of the capture as PNG into FILE, with a title and both axes."),
         R::Command},
        {Opt::MaxTests,
         {s("max-tests")},
         s("N"),
         QT_TRANSLATE_NOOP("cli", "at most N step tests, 1..100 (default 25)."),
         R::Command},
        // The recorder's watch.
        {Opt::Registers,
         {s("registers")},
         s("LIST"),
         QT_TRANSLATE_NOOP("cli", "record these registers, a list or ranges of %1 (the error records) and "
           "%2 (the readings), or \"all\"; with --fast each run of consecutive registers is "
           "one request. The CSV has a time_s column in seconds and a column per register; "
           "standard error gets a summary per register at the end."),
         R::Command,
         [] { return QStringList{recorder::RangesText(recorder::ErrorRecords(), QStringLiteral("-")),
                  recorder::RangesText(recorder::LiveReadings(), QStringLiteral("-"))}; }},
        {Opt::Duration,
         {s("duration")},
         s("S"),
         QT_TRANSLATE_NOOP("cli", "record this long, then stop: %1, decimals allowed."),
         R::Command,
         [] { return QStringList{DurationRangeText()}; }},
        {Opt::Report,
         {s("report")},
         s("FILE"),
         QT_TRANSLATE_NOOP("cli", "a record per drive into FILE.csv or FILE.json: port, device,\n"
           "start, end, command, result, exit code, values read back"),
         R::ManyDrives},
        {Opt::WithErrors,
         {s("with-errors")},
         {},
         QT_TRANSLATE_NOOP("cli", "the drives' error records in the report"),
         R::ManyDrives},
        {Opt::RetryFailed,
         {s("retry-failed")},
         s("REPORT"),
         QT_TRANSLATE_NOOP("cli", "the command again on the ports that failed in REPORT (the\n"
           "command of the report when none is given)"),
         R::ManyDrives},
        {Opt::Probe,
         {s("probe")},
         {},
         QT_TRANSLATE_NOOP("cli", "ask every port for register 0, all at once (a read request, nothing "
           "written), and say which one has the drive."),
         R::Command},
    };
}

}  // namespace

const std::vector<OptionRow>& optionTable() {
    // Initialised once, at the first call, even if several threads arrive together. Nothing
    // changes the vector afterwards, so the references and pointers that optionRow and optionNamed
    // give out stay valid while the program runs.
    static const std::vector<OptionRow> table = buildTable();
    return table;
}

const OptionRow& optionRow(Opt id) {
    for (const OptionRow& row : optionTable()) {
        if (row.id == id) return row;
    }
    // Reaching this point is undefined behaviour, so a new value in Opt needs its row in
    // buildTable before anything asks for it.
    Q_UNREACHABLE();
}

QString OptionFlag(Opt id) {
    return optionRow(id).flag();
}

const OptionRow* optionNamed(const QString& name) {
    for (const OptionRow& row : optionTable()) {
        // The whole name is compared, case included and without dashes: "o" and "output" both find
        // the Output row, "--output" finds none. Many-drives options are found here too, although
        // addProgramOptions leaves them out.
        if (row.names.contains(name)) return &row;
    }
    return nullptr;
}

ReplyWait readReplyWait(const QString& text) {
    const std::optional<std::uint32_t> ms = link::readReplyWaitMs(text);
    // Tests whether a number was read, not whether it is zero: a wait of 0 is a good value. As a
    // failure also returns 0 in ms, callers have to look at error to tell the two apart.
    if (!ms) {
        return {
            0, link::translated("cli", "--reply-wait takes 0..%1 milliseconds").arg(link::kMostReplyWaitMs)};
    }
    return {*ms, {}};
}

QString OptionRow::description() const {
    // Translated anew at each call, so the text follows the language in force now rather than the
    // one when the table was built.
    QString text = link::translated("cli", about);
    if (aboutArguments != nullptr) {
        // Each arg() replaces the lowest-numbered placeholder still in the text, so the strings
        // must come in the order of their numbers. For --registers the error records' ranges fill
        // %1, and the readings' ranges then fill %2.
        for (const QString& argument : aboutArguments()) text = text.arg(argument);
    }
    return text;
}

QString OptionRow::flag() const {
    const QString& name = names.front();
    // The length of the first name picks the dashes: Output starts with "o", size 1, giving "-o";
    // Trace has just "trace", giving "--trace".
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

void addProgramOptions(QCommandLineParser& parser, OptionDescriber describe) {
    // Without this mode Qt would take "-png" as the short options p, n and g. The price is that a
    // value cannot be glued to a short name: "-oFILE" is read as an option called "oFILE", so it
    // has to be "-o FILE".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    QList<QCommandLineOption> options;
    for (const OptionRow& row : optionTable()) {
        // To this parser a many-drives option such as --report is therefore unknown.
        // parserDescriptionWidth in the help skips the same rows, and the two must agree for its
        // column width to fit.
        if (row.reach == OptionReach::ManyDrives) continue;
        // All names of a row go into one Qt option, so "-o" and "--output" set the same thing. An
        // empty valueName tells Qt that no value follows. No default value is passed on, so
        // defaults named in the texts, such as 500 for --interval, are not filled in here.
        options.append(QCommandLineOption(row.names, describe != nullptr ? describe(row)
                                                                         : row.description(),
                                          row.valueName));
    }
    // Names must be unique across the table, as Qt turns down an option whose name is already
    // taken.
    parser.addOptions(options);
}

bool OptionGiven(const QCommandLineParser& parser, Opt option) {
    // The parser must have read the arguments first. Asking by the long name also covers the short
    // one, since Qt treats them as aliases.
    return parser.isSet(optionRow(option).longName());
}

QString OptionText(const QCommandLineParser& parser, Opt option) {
    // With "-o a --output b" this gives "b". An empty result can mean the option is absent or was
    // given an empty value, as in "--output="; OptionGiven tells these apart.
    return parser.value(optionRow(option).longName());
}

}  // namespace veltrane::cli
