#pragma once

// Shell scripts in a private mount namespace, for the tests of what a file system decides: a
// small tmpfs that is full, a read-only bind mount. The mounts go when the script ends; a
// machine that allows no such namespace (no root, no unshare) makes the tests skip.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace veltrane::testing {

struct ShellRun {
    int exitCode = -1;  // -1: it did not start, crashed or ran out of time
    QByteArray out;
    QString err;
};

// Runs script with sh in a private mount namespace, with arguments as $1 ...
inline ShellRun runInMountNamespace(
    const QString& script, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    int timeoutMs = 60'000) {
    QProcess shell;
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("unshare"), QStringList{"-m", "sh", "-c", script, "sh"} + arguments);
    ShellRun run;
    if (!shell.waitForStarted(timeoutMs)) return run;
    if (!shell.waitForFinished(timeoutMs)) {
        shell.kill();
        shell.waitForFinished(timeoutMs);
        return run;
    }
    run.exitCode = shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
    run.out = shell.readAllStandardOutput();
    run.err = QString::fromUtf8(shell.readAllStandardError());
    return run;
}

// Whether this machine lets a test mount a tmpfs of its own; why not otherwise.
inline QString mountNamespaceRefused() {
    QTemporaryDir dir;
    const ShellRun probe = runInMountNamespace(
        QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\""), {dir.path()});
    if (probe.exitCode == 0) return {};
    return QStringLiteral("no private mount namespace with a tmpfs here (%1)")
        .arg(probe.err.trimmed());
}

// Shell lines for the start of a script: a 64 KiB tmpfs on the folder "$full" holding the
// file "$full/$old" ("old\n") and "$full/fill", which takes all the rest but "$room" bytes
// (a multiple of the 4 KiB page). Exit 97..99 when that cannot be made.
inline QString fullTmpfsScript() {
    return QStringLiteral(R"(
        mount -t tmpfs -o size=64k tmpfs "$full" || exit 99
        printf 'old\n' > "$full/$old"
        dd if=/dev/zero of="$full/fill" bs=4096 2>/dev/null
        df "$full" | grep -q ' 100% ' || exit 98
        [ "$room" = 0 ] || truncate -s "-$room" "$full/fill" || exit 97
    )");
}

}  // namespace veltrane::testing
