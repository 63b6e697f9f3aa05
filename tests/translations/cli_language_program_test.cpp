// veltrane-cli speaks the language LANG names (no generated locale needed), while what
// scripts read stays the same bytes in every language.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the built command-line program as a child process and compares what it prints, writes and
// returns under LANG=C and under LANG=zh_CN.UTF-8. Runs go through runCli, which hands back the
// exit code and both output streams. Text meant for people is checked against fixed wording, while
// JSON, parameter files, reports and traces from the two runs are compared with each other. Output
// holding times or other changing numbers passes through withoutFigures first. Files go into a
// temporary directory that lives as long as its test.
struct CliRun {
    // Stays at -1 when the program did not start or finish in time, a value apart from the codes 0
    // to 3 the tests expect.
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The entries of more are NAME=VALUE settings, put in after LANG so that they win if they name the
// same variable.
CliRun runCli(const QString& lang, const QStringList& arguments,
              const QStringList& more = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES outrank LANG, and LANGUAGE can outrank them for messages. One
    // inherited from the tester's shell could decide the language in place of lang.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), lang);
    // Cuts at the first equals sign only: VELTRANE_COM1=/dev/null gives the name VELTRANE_COM1 and
    // the value /dev/null, and a value may itself hold an equals sign.
    for (const QString& setting : more)
        environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELTRANE_CLI_PROGRAM), arguments);
    // False covers both a failed start and a run longer than 60 seconds; the result then has code
    // -1 and no output. Leaving the function destroys process, which kills a child still running.
    if (!process.waitForFinished(60000)) return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

TEST(CliLanguage, HelpIsInTheLanguageLangNames) {
    const CliRun chinese = runCli(QStringLiteral("zh_CN.UTF-8"), {QStringLiteral("--help")});
    ASSERT_EQ(chinese.code, 0) << chinese.err.constData();
    const QString text = QString::fromUtf8(chinese.out);
    EXPECT_TRUE(text.startsWith(QStringLiteral("用法：veltrane-cli [选项] 命令 [参数]\n")))
        << qPrintable(text.left(200));
    EXPECT_TRUE(text.contains(QStringLiteral("\n示例：\n")));

    const CliRun english = runCli(QStringLiteral("C"), {QStringLiteral("--help")});
    ASSERT_EQ(english.code, 0);
    EXPECT_TRUE(english.out.startsWith("Usage: veltrane-cli [options] command [arguments]\n"));
    EXPECT_TRUE(english.out.contains("\nExamples:\n"));
}

TEST(CliLanguage, JsonAndFilesAreTheSameBytesInEveryLanguage) {
    QTemporaryDir dir;
    const QStringList languages{QStringLiteral("C"), QStringLiteral("zh_CN.UTF-8")};
    QList<CliRun> json;
    QList<QByteArray> files;
    for (const QString& lang : languages) {
        json << runCli(lang, {QStringLiteral("--demo"), QStringLiteral("--fast"),
                              QStringLiteral("read"), QStringLiteral("--json")});
        const QString file = dir.filePath(lang + QStringLiteral(".txt"));
        const CliRun saved = runCli(lang, {QStringLiteral("--demo"), QStringLiteral("--fast"),
                                        QStringLiteral("read"), QStringLiteral("-o"), file});
        ASSERT_EQ(saved.code, 0) << saved.err.constData();
        QFile read(file);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        files << read.readAll();
    }
    ASSERT_EQ(json[0].code, 0) << json[0].err.constData();
    EXPECT_EQ(json[1].code, json[0].code);
    // Two empty outputs would also compare equal, so the English one must hold something before
    // the match means anything; the same goes for files below.
    EXPECT_FALSE(json[0].out.isEmpty());
    EXPECT_EQ(json[1].out, json[0].out);
    EXPECT_FALSE(files[0].isEmpty());
    EXPECT_EQ(files[1], files[0]);
}

// A command's help and a failure's message in Chinese, the exit code as in English.
TEST(CliLanguage, CommandHelpAndFailuresAreInTheLanguageLangNames) {
    const CliRun help = runCli(QStringLiteral("zh_CN.UTF-8"), {QStringLiteral("help"), QStringLiteral("read")});
    ASSERT_EQ(help.code, 0) << help.err.constData();
    const QString text = QString::fromUtf8(help.out);
    EXPECT_TRUE(text.startsWith(QStringLiteral("用法：veltrane-cli [--port P] [选项] read [-o FILE] [--json]\n")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("\n选项：\n  -o, --output FILE  以窗口程序的格式将参数组写入 FILE")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("\n示例：\n  veltrane-cli --port 1 read -o drive.txt\n")));

    // A path that names no device makes the open fail in both languages, which ends the run with
    // code 3.
    const QStringList noPort{QStringLiteral("--port"), QStringLiteral("/dev/veltrane-no-such-port"),
                             QStringLiteral("read")};
    const CliRun chinese = runCli(QStringLiteral("zh_CN.UTF-8"), noPort);
    const CliRun english = runCli(QStringLiteral("C"), noPort);
    EXPECT_EQ(english.code, 3);
    EXPECT_EQ(chinese.code, english.code);
    EXPECT_TRUE(QString::fromUtf8(chinese.err).startsWith(
        QStringLiteral("veltrane-cli: 无法打开 /dev/veltrane-no-such-port：")))
        << chinese.err.constData();
    EXPECT_TRUE(english.err.startsWith("veltrane-cli: cannot open /dev/veltrane-no-such-port"))
        << english.err.constData();
}

// The help's columns by the columns a terminal gives Chinese: no line of the options wider
// than the parser's 79.
TEST(CliLanguage, HelpLinesFitTheTerminalInChinese) {
    const CliRun help = runCli(QStringLiteral("zh_CN.UTF-8"), {QStringLiteral("--help")});
    ASSERT_EQ(help.code, 0);
    const QString text = QString::fromUtf8(help.out);
    // Keeps what lies between the options heading and the commands heading. Without the options
    // heading section() gives an empty string, which the ASSERT below turns into a failure instead
    // of a loop over one empty line.
    const QString options =
        text.section(QStringLiteral("\n选项：\n"), 1).section(QStringLiteral("\n命令（"), 0, 0);
    ASSERT_FALSE(options.isEmpty());
    for (const QString& line : options.split(QLatin1Char('\n'))) {
        qsizetype columns = 0;
        // Counts two columns for a character from U+2E80 to U+FFE6, which takes in Chinese
        // characters and full-width punctuation, and one for others. So "-o 选项" counts 3 + 2 * 2 =
        // 7.
        for (const QChar c : line) columns += (c.unicode() >= 0x2E80 && c.unicode() <= 0xFFE6) ? 2 : 1;
        EXPECT_LE(columns, 79) << qPrintable(line);
    }
}

// Figures that change from run to run (times, round trips) as one mark: what is left is the
// words, which must not depend on the language.
QByteArray withoutFigures(QByteArray bytes) {
    // A whole run of digits becomes one mark, so 9 and 10 both turn into # and a change in the
    // number of digits does not show; 1.25 becomes #.#.
    static const QRegularExpression figures(QStringLiteral("\\d+"));
    return QString::fromUtf8(bytes).replace(figures, QStringLiteral("#")).toUtf8();
}

// A file that cannot be opened reads as empty; the checks on the English contents then fail, so
// two unwritten files do not pass as equal.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(CliLanguage, WhatScriptsReadIsTheSameInEveryLanguage) {
    QTemporaryDir dir;
    const QString setA = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_EQ(runCli(QStringLiteral("C"), {QStringLiteral("--demo"), QStringLiteral("--fast"),
                                           QStringLiteral("read"), QStringLiteral("-o"), setA})
                  .code,
              0);
    // The second set differs in its first two values.
    QByteArray other = fileBytes(setA);
    // If these texts were not in the saved set, replace() would change nothing, both files would
    // be equal and the exit code 1 expected from diff would not come.
    other.replace("Proportional Gain = 1000", "Proportional Gain = 900");
    other.replace("Integral Gain = 200", "Integral Gain = 250");
    const QString setB = dir.filePath(QStringLiteral("b.txt"));
    {
        // The inner block ends the file's life, which flushes and closes it before a child process
        // reads b.txt.
        QFile file(setB);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(other);
    }
    struct Outputs {
        CliRun ports, diff, report, reportJson;
        QByteArray csv, json, trace;
    };
    QList<Outputs> seen;
    for (const QString& lang : {QStringLiteral("C"), QStringLiteral("zh_CN.UTF-8")}) {
        Outputs o;
        const QString stem = dir.filePath(lang);
        o.ports = runCli(lang, {QStringLiteral("ports")}, {QStringLiteral("VELTRANE_COM1=/dev/null"),
                                                           QStringLiteral("VELTRANE_COM2=/dev/veltrane-none")});
        o.diff = runCli(lang, {QStringLiteral("diff"), setA, setB});
        o.report = runCli(lang, {QStringLiteral("--demo"), QStringLiteral("--fast"), QStringLiteral("read"),
                                 QStringLiteral("--report"), stem + QStringLiteral(".csv")});
        // Compares b.txt with the demo drive: the file's 900 against the drive's 1000 for the
        // first gain gives code 1 and the mismatch result checked below.
        o.reportJson = runCli(lang, {QStringLiteral("--demo"), QStringLiteral("--fast"),
                                     QStringLiteral("diff"), setB, QStringLiteral("--report"),
                                     stem + QStringLiteral(".json")});
        runCli(lang, {QStringLiteral("--demo"), QStringLiteral("--fast"), QStringLiteral("--trace"),
                      stem + QStringLiteral(".trace"), QStringLiteral("read")});
        o.csv = fileBytes(stem + QStringLiteral(".csv"));
        o.json = fileBytes(stem + QStringLiteral(".json"));
        o.trace = fileBytes(stem + QStringLiteral(".trace"));
        seen << o;
    }
    const Outputs& en = seen[0];
    const Outputs& zh = seen[1];
    EXPECT_EQ(en.ports.code, 0);
    EXPECT_TRUE(en.ports.out.startsWith("PORT  DEVICE")) << en.ports.out.constData();
    EXPECT_EQ(zh.ports.out, en.ports.out);
    EXPECT_EQ(en.diff.code, 1);
    EXPECT_EQ(zh.diff.code, 1);
    EXPECT_TRUE(en.diff.out.startsWith("Proportional Gain: ")) << en.diff.out.constData();
    EXPECT_EQ(zh.diff.out, en.diff.out);
    EXPECT_EQ(zh.report.code, en.report.code);
    EXPECT_EQ(zh.reportJson.code, en.reportJson.code);
    EXPECT_EQ(en.reportJson.code, 1) << en.reportJson.err.constData();
    // The messages of the line are in the user's language; the report is not.
    EXPECT_TRUE(QString::fromUtf8(zh.report.err).contains(QStringLiteral("报告已写入")))
        << zh.report.err.constData();
    EXPECT_TRUE(en.csv.startsWith("port,device,command,start,end,result,exit_code,"));
    EXPECT_TRUE(en.csv.contains("\"done\",\"0\"")) << en.csv.constData();
    EXPECT_EQ(withoutFigures(zh.csv), withoutFigures(en.csv));
    EXPECT_TRUE(en.json.contains("\"result\": \"mismatch\"")) << en.json.constData();
    EXPECT_TRUE(en.json.contains("Proportional Gain: file 900, drive 1000")) << en.json.constData();
    EXPECT_EQ(withoutFigures(zh.json), withoutFigures(en.json).replace("C.json", "zh_CN.UTF-8.json"));
    EXPECT_FALSE(en.trace.isEmpty());
    EXPECT_EQ(withoutFigures(zh.trace), withoutFigures(en.trace));
}

// A usage error keeps its exit code in Chinese.
TEST(CliLanguage, ExitCodesAreTheSame) {
    // An unknown command gives 2, apart from the 1 of a difference and the 3 of a port that does
    // not open.
    for (const QString& lang : {QStringLiteral("C"), QStringLiteral("zh_CN.UTF-8")})
        EXPECT_EQ(runCli(lang, {QStringLiteral("no-such-command")}).code, 2) << qPrintable(lang);
}

}  // namespace
