#pragma once

#include <optional>

#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace veltrane::cli {

// One drive of a production-line run, as the report keeps it.
struct DriveRecord {
    QString port;    // the --port item the drive was reached by ("3", "/dev/ttyUSB0")
    QString device;  // what that resolved to, empty when nothing
    QString command;
    QString start;  // ISO 8601, UTC, milliseconds
    QString end;
    int exitCode = -1;
    QString message;  // the command's error, one line; empty on success
    // The parameters the drive holds (name, value as a file writes it): read's set, or a
    // write's values once every one of them was read back equal.
    std::vector<std::pair<QString, QString>> values;
    QString output;            // what the command printed (diff's differences)
    bool errorsAsked = false;  // --with-errors
    QStringList errorRecords;  // "Record 0: ..." lines, when they could be read
    QString errorsMessage;     // why they could not
    // What the link saw on the drive's line (link::describeStats); empty when its port was
    // never opened.
    QString link;
};

// "done", "mismatch", "usage", "port", "silent", "check failed", "file invalid", "output".
QString ResultName(int exitCode);
// The same in the user's language, for the progress lines and the summary.
QString ResultCaption(int exitCode);

// The report as CSV (a header, then one row per drive; every field quoted; the link's figures
// in the last column) or as JSON ({"arguments", "command", "exit_code", "drives": [...]}, each
// drive with its "link").
QByteArray ReportCsv(const std::vector<DriveRecord>& drives);
QByteArray ReportJson(const std::vector<DriveRecord>& drives, const QStringList& arguments,
                      int exitCode);

// A report read back for --retry-failed: the ports whose drive failed, and the command's
// arguments as the run was given them (empty when the report does not hold them).
struct ReadReport {
    QStringList failedPorts;
    QStringList arguments;
    QString error;  // empty when the report could be read
};
ReadReport ReadFleetReport(const QByteArray& bytes, bool json);

// The command's arguments as one line of text, quoted where a shell would need it.
QString JoinArguments(const QStringList& arguments);

// What one drive's run tells the line when it ends, beside its exit code: the errors it
// told, in a file the line names in kFleetResultVariable. The line takes a drive's failure
// from these, never from the text on its standard error.
struct RunResult {
    int exitCode = 0;
    QStringList errors;
    QString link;  // what its link saw (link::describeStats); empty when no port was opened
};
QByteArray RunResultJson(const RunResult& result);
// Empty when the bytes hold no run result (the run ended before it could write one).
std::optional<RunResult> ReadRunResult(const QByteArray& bytes);
inline constexpr char kFleetResultVariable[] = "VELTRANE_FLEET_RESULT";
// The file in folder that the run for the drive labelled label (PortLabel) leaves its result
// in. Never the label alone: Windows takes "COM3" with any extension ("COM3.result") for the
// port COM3 itself, so the run would write its result onto the drive's line and the line
// read it back from there.
QString RunResultPath(const QString& folder, const QString& label);
// The name of the file that read -o DIR writes the drive labelled label's set into: the label
// ("COM3.txt", "ttyUSB0.json"). On Windows, where "COM1" to "COM9" with any extension are the
// ports themselves, every label is followed by "-set" ("COM3-set.txt", "COM12-set.txt").
QString DriveSetFileName(const QString& label, bool json);

}  // namespace veltrane::cli
