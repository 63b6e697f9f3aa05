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
    const char* stops;
    // Where the user guide and the manual are.
    const char* guide;
};

const PlatformHelp& platformHelp(link::OsFamily os) {
    static const PlatformHelp rows[] = {
        {link::OsFamily::Linux, "Ctrl+C, SIGTERM, SIGHUP",
         QT_TRANSLATE_NOOP("cli", "  /usr/share/doc/veltrane/guide/index.html, docs/guide/ in the source;\n"
                        "  Help > User Guide (F1) in veltrane; the manual: man veltrane-cli.\n")},
        {link::OsFamily::Windows,
         QT_TRANSLATE_NOOP("cli", "Ctrl+C, Ctrl+Break, closing the console window, logging off,\n"
                                  "shutting down"),
         QT_TRANSLATE_NOOP("cli", "  guide\\index.html beside the programs (C:\\Program Files\\Veltrane),\n"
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
    if (option.reach != OptionReach::Command) return option.description();
    return commandsTaking(option.id).join(QStringLiteral(", ")) + QStringLiteral(": ") +
           option.description();
}

// The columns a character takes in a terminal: two for the wide ones (Chinese, full-width
// punctuation), one for the others.
int columnsOf(QChar c) {
    const char16_t u = c.unicode();
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                      (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                      (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                      (u >= 0xFFE0 && u <= 0xFFE6);
    return wide ? 2 : 1;
}

}  // namespace

qsizetype DisplayWidth(const QString& text) {
    qsizetype width = 0;
    for (const QChar c : text) width += columnsOf(c);
    return width;
}

QString WrapToWidth(const QString& text, qsizetype width) {
    // Full-width punctuation stays with the character before it.
    static const QString noBreakBefore = QStringLiteral("，。；：、）」』！？");
    // Whether a line may break before line[k]: at a blank, or next to a wide character.
    const auto breaksBefore = [](const QString& line, qsizetype k) {
        if (k <= 0 || k >= line.size()) return false;
        if (line.at(k) == QLatin1Char(' ')) return true;
        if (noBreakBefore.contains(line.at(k)) || line.at(k - 1) == QLatin1Char(' ')) return false;
        return columnsOf(line.at(k)) == 2 || columnsOf(line.at(k - 1)) == 2;
    };
    QString wrapped;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        QStringList lines;
        for (const QChar c : paragraph) {
            line += c;
            if (DisplayWidth(line) <= width) continue;
            // The latest break that leaves the line within the width.
            qsizetype cut = -1;
            for (qsizetype k = line.size() - 1; k > 0; --k) {
                if (breaksBefore(line, k) && DisplayWidth(line.left(k)) <= width) {
                    cut = k;
                    break;
                }
            }
            if (cut < 0) continue;  // one word longer than the width
            lines << line.left(cut);
            line = line.mid(cut);
            if (line.startsWith(QLatin1Char(' '))) line.remove(0, 1);
        }
        lines << line;
        wrapped += lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    wrapped.chop(1);
    return wrapped;
}

namespace {

// An option's names as a command line writes them: "-o, --output".
QString namesOf(const OptionRow& option) {
    QStringList flags;
    for (const QString& n : option.names) {
        flags << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    }
    return flags.join(QStringLiteral(", "));
}

// text padded with blanks to width columns.
QString padded(const QString& text, qsizetype width) {
    return text + QString(std::max<qsizetype>(0, width - DisplayWidth(text)), QLatin1Char(' '));
}

// The exit codes with what each means; a meaning's further lines are indented under it.
struct ExitCodeHelp {
    int code;
    const char* meaning;
};
const ExitCodeHelp kExitCodeHelp[] = {
    {0, QT_TRANSLATE_NOOP("cli", "done")},
    {1, QT_TRANSLATE_NOOP("cli", "mismatch: diff found differences, a written value read back "
                                 "differently,\ntune met no target, or step or tune was stopped "
                                 "(test mode is off, the old\ngains are back)")},
    {2, QT_TRANSLATE_NOOP("cli", "usage: unknown command or option, missing or bad argument")},
    {3, QT_TRANSLATE_NOOP("cli", "port: no such port, it cannot be opened (in use, no "
                                 "permission), or it went away")},
    {4, QT_TRANSLATE_NOOP("cli", "drive silent: nothing arrived within the attempts (or only our "
                                 "own request,\non a line that repeats it)")},
    {5, QT_TRANSLATE_NOOP("cli", "check failed: bytes came but no good reply (CRC, device, short "
                                 "or overlong,\nstandard Modbus framing); the message shows what "
                                 "came")},
    {6, QT_TRANSLATE_NOOP("cli", "file invalid: the parameter file cannot be read, has a bad or "
                                 "unknown line, or a\nvalue the windows refuse or its register "
                                 "cannot hold; nothing is sent")},
    {7, QT_TRANSLATE_NOOP("cli", "output: standard output or an output file could not be written "
                                 "(full disk,\nclosed pipe)")},
};

// The options as the parser lays them out, their descriptions wrapped by the columns they
// take: the parser counts characters, and a Chinese character takes two.
qsizetype parserDescriptionWidth() {
    qsizetype longest = 0;
    for (const OptionRow& row : optionTable()) {
        if (row.reach == OptionReach::ManyDrives) continue;
        QString names = namesOf(row);
        if (row.takesValue()) names += QStringLiteral(" <") + row.valueName + QLatin1Char('>');
        longest = std::max(longest, names.size());
    }
    // The parser's: 79 columns, the names' column and its blanks before the description.
    return 79 - (2 + std::min<qsizetype>(50, longest + 1) + 1);
}

// A description as the parser is given it: wrapped beforehand where it has wide characters.
QString describedForParser(const OptionRow& option) {
    const QString text = describedWithCommands(option);
    if (DisplayWidth(text) == text.size()) return text;
    static const qsizetype width = parserDescriptionWidth() - 2;
    return WrapToWidth(text, width);
}

QString programHelp(link::OsFamily os) {
    QCommandLineParser parser;
    addProgramOptions(parser, describedForParser);
    parser.addPositionalArgument(QStringLiteral("command"),
                                 link::translated("cli", "See Commands below."));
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
        synopsisWidth = std::max(synopsisWidth, DisplayWidth(info->synopsis) + 2);
    }
    for (const CommandInfo* info : byName) {
        text += QStringLiteral("  %1%2\n").arg(padded(info->synopsis, synopsisWidth),
                                              info->purposeText());
    }
    text += QLatin1Char('\n') + link::translated("cli", "Examples:") + QLatin1Char('\n');
    for (const CommandInfo* info : byName) {
        text += QStringLiteral("  %1\n").arg(exampleFor(*info, os));
    }
    text += QLatin1Char('\n') + link::translated("cli", "Exit codes:") + QLatin1Char('\n');
    for (const ExitCodeHelp& row : kExitCodeHelp) {
        QString meaning = link::translated("cli", row.meaning);
        meaning.replace(QLatin1Char('\n'), QStringLiteral("\n     "));
        text += QStringLiteral("  %1  %2\n").arg(row.code).arg(meaning);
    }
    text += QLatin1Char('\n') +
            link::translated("cli", "step and tune end test mode (register 2 = 0) also after a "
                                    "failure.") +
            QLatin1Char('\n');
    text += link::translated("cli",
                             "%1 and a closed output pipe stop step, tune and watch alike: the\n"
                             "running test finishes, test mode ends and the old gains go back on "
                             "the drive.")
                .arg(link::translated("cli", platformHelp(os).stops)) +
            QLatin1Char('\n');
    return text;
}

QString commandHelp(const CommandInfo& info, link::OsFamily os) {
    QString text = link::translated("cli", "Usage: veltrane-cli [--port P] [options] %1")
                       .arg(info.synopsis) +
                   QLatin1Char('\n');
    QString purpose = info.purposeText();
    purpose[0] = purpose[0].toUpper();
    text += link::translated("cli", "%1.", "a command's purpose as a sentence").arg(purpose) +
            QLatin1Char('\n');
    qsizetype width = 0;
    std::vector<std::pair<QString, QString>> rows;
    for (const OptionRow& option : optionTable()) {
        if (option.reach != OptionReach::Command || !info.takes(option.id)) continue;
        QString left = namesOf(option);
        if (option.takesValue()) left += QLatin1Char(' ') + option.valueName;
        width = std::max(width, DisplayWidth(left) + 2);
        rows.emplace_back(left, option.description());
    }
    if (!rows.empty()) {
        text += QLatin1Char('\n') + link::translated("cli", "Options:") + QLatin1Char('\n');
        for (const auto& [left, description] : rows) {
            text += QStringLiteral("  %1%2\n").arg(padded(left, width), description);
        }
    }
    if (info.has(kNeedsDrive)) {
        text += QLatin1Char('\n') +
                link::translated("cli",
                                 "Common options: --port P, --demo, --fast, --reply-wait MS, "
                                 "--trace FILE, --stats, --quiet (veltrane-cli --help).") +
                QLatin1Char('\n');
    }
    text += QLatin1Char('\n') + link::translated("cli", "Example:") +
            QStringLiteral("\n  %1\n").arg(exampleFor(info, os));
    return text;
}

// Where the user guide is, for the engineer who starts at --help.
QString userGuideHelp(link::OsFamily os) {
    return QLatin1Char('\n') +
           link::translated("cli",
                            "The user guide (the windows and the command line, with pictures):") +
           QLatin1Char('\n') + link::translated("cli", platformHelp(os).guide);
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
