/*
 * Settles whether a run can be answered without a window. It drops the options Qt would take,
 * reads the rest as the command line, and weighs that outcome against the display problem. The
 * real argument list is untouched, since the filtering works on a copy.
 */
#include "app/main/answerBeforeWindow.h"

#include "app/main/exitCodes.h"

#include <array>

namespace velloran::app {
namespace {

// The options the application object takes for itself, with a value, and without one; with
// one dash or two.
constexpr std::array<const char*, 10> qtValueOptions{
    "platform",    "platformpluginpath", "platformtheme", "plugin",     "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "style",         "stylesheet", "session"};
constexpr std::array<const char*, 5> qtFlagOptions{"reverse", "widgetcount", "nograb", "dograb",
                                                   "sync"};

// Strips one or two dashes and compares the whole name: "-style" and "--style" match, "--style=x"
// does not.
template <std::size_t N>
bool isQtOption(const QString& argument, const std::array<const char*, N>& names) {
    if (!argument.startsWith(QLatin1Char('-')))
        return false;
    const QString name = argument.mid(argument.startsWith(u"--") ? 2 : 1);
    for (const char* known : names)
        if (name == QLatin1String(known))
            return true;
    return false;
}

// The arguments as the run reads them once the application object took its own options.
QStringList withoutQtOptions(const QStringList& arguments) {
    QStringList left;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Index 0 is the program's name and always stays. A value option goes only together with
        // its value, so a trailing "--style" with nothing after it is left for the command line
        // reader.
        if (i > 0 && i + 1 < arguments.size() && isQtOption(arguments[i], qtValueOptions)) {
            ++i;
            continue;
        }
        if (i > 0 && isQtOption(arguments[i], qtFlagOptions))
            continue;
        left += arguments[i];
    }
    return left;
}

} // namespace

std::optional<CommandLineExit> answerBeforeWindow(const QStringList& arguments,
                                                  const QString& displayProblem) {
    std::variant<RunOptions, CommandLineExit> reading =
        readCommandLine(withoutQtOptions(arguments));
    // An exit with code exitDone wins over a display problem. Any other exit is returned only when
    // the display fails as well, and then its message comes before the display's.
    if (const CommandLineExit* exit = std::get_if<CommandLineExit>(&reading);
        exit && (exit->code == exitDone || !displayProblem.isEmpty()))
        return *exit;
    if (!displayProblem.isEmpty())
        return CommandLineExit{exitBadCommandLine, displayProblem};
    return std::nullopt;
}

} // namespace velloran::app
