#pragma once

#include "app/main/RunOptions.h"

#include <QString>
#include <QStringList>

#include <variant>

namespace velloran::app {

// How reading ended the program before any window exists: code 0 with the usage text (--help,
// -h) or the version line (--version) for the standard output stream, or code 2 with the message
// for the standard error stream (without its "Velloran: " prefix).
struct CommandLineExit {
    int code = 0;
    QString text;
};

// The options of `arguments` (the program first, then what Qt left, decoded from the local 8-bit
// encoding as QCoreApplication::arguments gives them), read left to right; the export options
// start from the first built-in card-map preset. An unknown option, a malformed --eye, --look-at
// or --export-frames and an unknown --map-preset end the reading with code 2.
std::variant<RunOptions, CommandLineExit> readCommandLine(const QStringList& arguments);

} // namespace velloran::app
