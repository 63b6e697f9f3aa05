#pragma once

#include <QString>

#include "link/platform_advice.h"

namespace veltrane::cli {

// The text of --help: the options (a command's option after the commands it goes with,
// "write, diff: ..."), the commands, examples, exit codes, several drives, the user guide.
// os: whose devices the examples name, which stop requests the text lists and where it says
// the guide is; the program's own system unless a test asks for the other.
QString HelpText(link::OsFamily os = link::kThisOs);
// The text of "help COMMAND" and "COMMAND --help": synopsis, options, an example. Empty for
// an unknown command.
QString CommandHelpText(const QString& name, link::OsFamily os = link::kThisOs);

// The columns text takes in a terminal: two for each Chinese (wide) character.
qsizetype DisplayWidth(const QString& text);
// text broken into lines of at most width columns: at blanks, and between wide characters
// (never before full-width punctuation); its own line breaks kept.
QString WrapToWidth(const QString& text, qsizetype width);

}  // namespace veltrane::cli
