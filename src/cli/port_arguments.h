#pragma once

#include <cstdint>

#include <variant>

#include <QCommandLineParser>
#include <QString>

#include "cli/cli_output.h"
#include "cli/cli_platform.h"
#include "link/tls_check.h"

namespace veltrane::cli {

// The port a run opens, as --port, --demo and the TLS options give it.
struct PortChoice {
    // What the platform opens: a kept network port's address, or --port as given (empty
    // for port 1).
    QString port;
    link::TlsSettings tls;
    // A kept network port's extra reply wait (0: none, or no kept port).
    std::uint32_t keptReplyWaitMs = 0;
};

// --port, --tls-ca, --tls-cert, --tls-key and --tls-pin, checked before the port is opened:
// a malformed --port, a kept network port that may not be used, a bad fingerprint, a
// certificate without its key or TLS options for a port without TLS are said on standard
// error, and the exit code is returned. A kept network port, by its number or its name, is
// its address with its TLS settings, which the options override one by one.
std::variant<int, PortChoice> ChoosePort(const QCommandLineParser& parser, CliPlatform& platform,
                                         CliOutput& output);

// --port as given: empty, or a number outside 1..256 (as such or as COMn), is a usage error;
// names and paths are left to the port to resolve. Empty when it may be opened.
QString PortArgumentError(const QString& given);

}  // namespace veltrane::cli
