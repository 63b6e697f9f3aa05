// veltrane-cli speaks the language LANG names (no generated locale needed), while what
// scripts read stays the same bytes in every language.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CliRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

CliRun runCli(const QString& lang, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), lang);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELTRANE_CLI_PROGRAM), arguments);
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
    EXPECT_FALSE(json[0].out.isEmpty());
    EXPECT_EQ(json[1].out, json[0].out);
    EXPECT_FALSE(files[0].isEmpty());
    EXPECT_EQ(files[1], files[0]);
}

// A usage error keeps its exit code in Chinese.
TEST(CliLanguage, ExitCodesAreTheSame) {
    for (const QString& lang : {QStringLiteral("C"), QStringLiteral("zh_CN.UTF-8")})
        EXPECT_EQ(runCli(lang, {QStringLiteral("no-such-command")}).code, 2) << qPrintable(lang);
}

}  // namespace
