#pragma once

#include "app/main/readCommandLine.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velloran::app {

// How the run ends before the application object is made, from all the program's arguments
// (Qt's own options among them): the usage text or the version (code 0) always; and when the
// display cannot be reached (`displayProblem` not empty, as missingDisplay says), the command
// line's own message or else the display's (code 2). Nothing when the run goes on to its window.
std::optional<CommandLineExit> answerBeforeWindow(const QStringList& arguments,
                                                  const QString& displayProblem);

} // namespace velloran::app
