// The manual page against the command and option tables: every command has its entry under
// COMMANDS with the options it takes, every program-wide option its entry under OPTIONS, every
// many-drives option its entry under SEVERAL DRIVES AT ONCE; and the page names no command or
// option the tables do not know.

#include <map>
#include <set>

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "cli/cli_options.h"
#include "cli/command_table.h"

namespace veltrane::cli {
namespace {

// An entry's heading (the line after .TP) as it reads: "diff --factory", "-h, --help".
QString plainHeading(QString line) {
    static const QRegularExpression macro(QStringLiteral("^\\.(B|BI|BR|I|IR|RI)\\s+"));
    static const QRegularExpression font(QStringLiteral("\\\\f[BIRP]"));
    line.remove(macro).remove(font).remove(QLatin1Char('"'));
    line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    return line.simplified();
}

// The headings of each section's entries, by the section's name.
std::map<QString, QStringList> headingsBySection() {
    QFile file(QStringLiteral(VELTRANE_MANUAL_PAGE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << VELTRANE_MANUAL_PAGE;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    std::map<QString, QStringList> headings;
    QString section;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String(".SH "))) section = lines[i].mid(4).remove('"');
        if (lines[i] == QLatin1String(".TP") && i + 1 < lines.size()) {
            headings[section] << plainHeading(lines[i + 1]);
        }
    }
    return headings;
}

// The options a heading names, as the option table's rows.
std::set<Opt> optionsIn(const QString& heading) {
    std::set<Opt> options;
    for (QString word : heading.split(QLatin1Char(' '))) {
        word.remove(QRegularExpression(QStringLiteral("[\\[\\]|,]")));
        if (!word.startsWith(QLatin1Char('-')) || word.size() < 2) continue;
        const QString name = word.mid(word.startsWith(QLatin1String("--")) ? 2 : 1);
        const OptionRow* row = optionNamed(name);
        EXPECT_NE(row, nullptr) << "the manual page names " << word.toStdString()
                                << ", which the option table does not have";
        if (row != nullptr) options.insert(row->id);
    }
    return options;
}

TEST(ManualPage, EachCommandHasItsEntryWithTheOptionsItTakes) {
    const QStringList headings = headingsBySection()[QStringLiteral("COMMANDS")];
    ASSERT_FALSE(headings.isEmpty());
    std::map<QString, std::set<Opt>> named;  // per command, the options its entries name
    for (const QString& heading : headings) {
        const QString command = heading.section(QLatin1Char(' '), 0, 0);
        const CommandInfo* info = commandNamed(command);
        ASSERT_NE(info, nullptr) << "the manual page has an entry for \"" << command.toStdString()
                                 << "\", which the command table does not have";
        for (const Opt option : optionsIn(heading)) {
            EXPECT_TRUE(info->takes(option))
                << heading.toStdString() << ": " << OptionFlag(option).toStdString()
                << " does not go with " << command.toStdString();
            named[command].insert(option);
        }
        named.try_emplace(command);
    }
    for (const CommandInfo& info : commandTable()) {
        ASSERT_TRUE(named.count(info.name) != 0)
            << info.name.toStdString() << " has no entry under COMMANDS";
        for (const Opt option : info.options) {
            EXPECT_TRUE(named[info.name].count(option) != 0)
                << info.name.toStdString() << "'s entries do not name "
                << OptionFlag(option).toStdString();
        }
    }
}

TEST(ManualPage, EachProgramAndManyDrivesOptionHasItsEntry) {
    std::map<QString, QStringList> headings = headingsBySection();
    const std::pair<OptionReach, QString> sections[] = {
        {OptionReach::Program, QStringLiteral("OPTIONS")},
        {OptionReach::ManyDrives, QStringLiteral("SEVERAL DRIVES AT ONCE")},
    };
    for (const auto& [reach, section] : sections) {
        ASSERT_FALSE(headings[section].isEmpty()) << section.toStdString();
        std::set<Opt> named;
        for (const QString& heading : headings[section]) named.merge(optionsIn(heading));
        for (const OptionRow& option : optionTable()) {
            if (option.reach != reach) continue;
            EXPECT_TRUE(named.count(option.id) != 0)
                << OptionFlag(option.id).toStdString() << " has no entry under "
                << section.toStdString();
        }
    }
}

}  // namespace
}  // namespace veltrane::cli
