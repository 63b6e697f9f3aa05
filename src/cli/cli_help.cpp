#include "cli/cli_help.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QCommandLineParser>

#include "cli/command_table.h"
#include "cli/fleet.h"
#include "link/translation.h"

namespace veltrane::cli {

namespace {

// What the help says differently on each system: one row each.
struct PlatformHelp {
    link::OsFamily os;
    // The requests besides Ctrl+C that stop step, tune and watch at their safe point.
    QString stops;
    // Where the user guide and the manual are.
    QString guide;
};

const PlatformHelp& platformHelp(link::OsFamily os) {
    static const PlatformHelp rows[] = {
        {link::OsFamily::Linux, QStringLiteral("Ctrl+C, SIGTERM, SIGHUP"),
         QStringLiteral("  /usr/share/doc/veltrane/guide/index.html, docs/guide/ in the source;\n"
                        "  Help > User Guide (F1) in veltrane; the manual: man veltrane-cli.\n")},
        {link::OsFamily::Windows,
         QStringLiteral("Ctrl+C, Ctrl+Break, closing the console window, logging off,\n"
                        "shutting down"),
         QStringLiteral("  guide\\index.html beside the programs (C:\\Program Files\\Veltrane),\n"
                        "  docs/guide/ in the source; Help > User Guide (F1) in veltrane.\n")},
    };
    for (const PlatformHelp& row : rows) {
        if (row.os == os) return row;
    }
    return rows[0];
}

// A command's example with a device of the system the help is for.
QString exampleFor(const CommandInfo& info, link::OsFamily os) {
    QString example = info.example;
    return example.replace(QLatin1String(kExampleDevice), link::ExampleDevice(os));
}

// The commands in the order the help lists them.
std::vector<const CommandInfo*> commandsByName() {
    std::vector<const CommandInfo*> sorted;
    for (const CommandInfo& info : commandTable()) sorted.push_back(&info);
    std::sort(sorted.begin(), sorted.end(),
              [](const CommandInfo* a, const CommandInfo* b) { return a->name < b->name; });
    return sorted;
}

// An option as the whole program's help describes it: a command's option after the commands
// it goes with ("write, diff: a value its register ...").
QString describedWithCommands(const OptionRow& option) {
    if (option.reach != OptionReach::Command) return option.description;
    return commandsTaking(option.id).join(QStringLiteral(", ")) + QStringLiteral(": ") +
           option.description;
}

QString programHelp(link::OsFamily os) {
    QCommandLineParser parser;
    addProgramOptions(parser, describedWithCommands);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("See Commands below."));
    QString text = parser.helpText();
    // QCommandLineParser names the running program; the help names the tool.
    const qsizetype firstLineEnd = text.indexOf(QLatin1Char('\n'));
    text = link::translated("cli", "Usage: veltrane-cli [options] command [arguments]") +
           QLatin1Char('\n') +
           link::translated("cli",
                            "The QZ318-RL drive from scripts: read, write and compare parameter "
                            "sets, restore the factory settings, step tests and auto-tune, error "
                            "records and live readings.") +
           QLatin1Char('\n') +
           text.mid(firstLineEnd + 1);
    text += QLatin1Char('\n') +
            link::translated("cli", "Commands (veltrane-cli help COMMAND for one command's options):") +
            QLatin1Char('\n');
    qsizetype synopsisWidth = 0;
    const std::vector<const CommandInfo*> byName = commandsByName();
    for (const CommandInfo* info : byName) {
        synopsisWidth = std::max(synopsisWidth, info->synopsis.size() + 2);
    }
    for (const CommandInfo* info : byName) {
        text += QStringLiteral("  %1%2\n")
                    .arg(info->synopsis.leftJustified(synopsisWidth), info->purpose);
    }
    text += QLatin1Char('\n') + link::translated("cli", "Examples:") + QLatin1Char('\n');
    for (const CommandInfo* info : byName) {
        text += QStringLiteral("  %1\n").arg(exampleFor(*info, os));
    }
    text += QStringLiteral(
        "\nExit codes:\n"
        "  0  done\n"
        "  1  mismatch: diff found differences, a written value read back differently,\n"
        "     tune met no target, or step or tune was stopped (test mode is off, the old\n"
        "     gains are back)\n"
        "  2  usage: unknown command or option, missing or bad argument\n"
        "  3  port: no such port, it cannot be opened (in use, no permission), or it went away\n"
        "  4  drive silent: nothing arrived within the attempts (or only our own request,\n"
        "     on a line that repeats it)\n"
        "  5  check failed: bytes came but no good reply (CRC, device, short or overlong,\n"
        "     standard Modbus framing); the message shows what came\n"
        "  6  file invalid: the parameter file cannot be read, has a bad or unknown line, or a\n"
        "     value the windows refuse or its register cannot hold; nothing is sent\n"
        "  7  output: standard output or an output file could not be written (full disk,\n"
        "     closed pipe)\n"
        "\nstep and tune end test mode (register 2 = 0) also after a failure.\n");
    text += platformHelp(os).stops +
            QStringLiteral(
                " and a closed output pipe stop step, tune and watch alike: the\n"
                "running test finishes, test mode ends and the old gains go back on the drive.\n");
    return text;
}

QString commandHelp(const CommandInfo& info, link::OsFamily os) {
    QString text =
        QStringLiteral("Usage: veltrane-cli [--port P] [options] %1\n").arg(info.synopsis);
    QString purpose = info.purpose;
    purpose[0] = purpose[0].toUpper();
    text += purpose + QStringLiteral(".\n");
    qsizetype width = 0;
    std::vector<std::pair<QString, QString>> rows;
    for (const OptionRow& option : optionTable()) {
        if (option.reach != OptionReach::Command || !info.takes(option.id)) continue;
        QString left;
        for (const QString& n : option.names) {
            if (!left.isEmpty()) left += QStringLiteral(", ");
            left += (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
        }
        if (option.takesValue()) left += QLatin1Char(' ') + option.valueName;
        width = std::max(width, left.size() + 2);
        rows.emplace_back(left, option.description);
    }
    if (!rows.empty()) {
        text += QStringLiteral("\nOptions:\n");
        for (const auto& [left, description] : rows) {
            text += QStringLiteral("  %1%2\n").arg(left.leftJustified(width), description);
        }
    }
    if (info.has(kNeedsDrive)) {
        text += QStringLiteral(
            "\nCommon options: --port P, --demo, --fast, --reply-wait MS, --trace FILE, "
            "--stats, --quiet (veltrane-cli --help).\n");
    }
    text += QStringLiteral("\nExample:\n  %1\n").arg(exampleFor(info, os));
    return text;
}

// Where the user guide is, for the engineer who starts at --help.
QString userGuideHelp(link::OsFamily os) {
    return QStringLiteral("\nThe user guide (the windows and the command line, with pictures):\n") +
           platformHelp(os).guide;
}

}  // namespace

QString HelpText(link::OsFamily os) {
    return programHelp(os) + FleetHelpText() + userGuideHelp(os);
}

QString CommandHelpText(const QString& name, link::OsFamily os) {
    const CommandInfo* info = commandNamed(name);
    return info == nullptr ? QString() : commandHelp(*info, os);
}

}  // namespace veltrane::cli
