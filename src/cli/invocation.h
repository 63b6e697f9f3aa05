#pragma once

#include <functional>
#include <optional>
#include <variant>

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/cli_platform.h"

namespace veltrane::cli {

class Session;

// What a command does with its arguments: checks them all before the port is opened (an
// exit code ends the run there, with nothing on the wire), then runs on the open session.
// A command that, given these arguments, needs no drive (diff with two files) is done in
// full by an Offline: no port is opened and nothing is traced.
using Run = std::function<int(Session&)>;
using Offline = std::function<int()>;
using Prepared = std::variant<int, Run, Offline>;

// One run of a command, as its preparation sees it.
struct Invocation {
    const QCommandLineParser& parser;
    const QStringList& positional;  // the command and its arguments
    const QString& synopsis;        // the command's, for the usage error
    CliPlatform& platform;
    CliOutput& output;

    // The usage error on standard error; kExitUsage.
    int usage(const QString& text) const;
    // "usage: veltrane-cli SYNOPSIS" as the usage error.
    int synopsisError() const;
    bool isSet(Opt option) const { return OptionGiven(parser, option); }
    QString value(Opt option) const { return OptionText(parser, option); }
    // kExitOutput, said, when file (not empty) cannot be written: the drive is not touched.
    std::optional<int> unwritable(const QString& file) const;
};

// A whole number in [low, high]; nullopt otherwise.
std::optional<int> WholeNumberIn(const QString& text, int low, int high);
// A number in [low, high] written with '.' whatever the locale.
std::optional<float> NumberIn(const QString& text, double low, double high);

}  // namespace veltrane::cli
