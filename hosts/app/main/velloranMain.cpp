#include "app/main/velloranMain.h"

#include "app/main/QtArguments.h"
#include "app/main/RunOutput.h"
#include "app/main/answerBeforeWindow.h"
#include "app/main/exitCodes.h"
#include "app/main/missingDisplay.h"
#include "app/main/prepareProcess.h"
#include "app/main/programVersion.h"

#include <QApplication>
#include <QSettings>

#include <optional>

namespace velloran::app {

int velloranMain(int argc, char** argv, const MakeRunWindow& makeWindow) {
    prepareProcess(argc, argv);
    // Qt removes the options it reads itself; the run sees only the rest.
    QtArguments arguments(argc, argv);
    // The GUI application object aborts without a display: what needs no window is answered
    // before it exists.
    const QStringList given = arguments.remaining();
    if (const std::optional<CommandLineExit> answer =
            answerBeforeWindow(given, missingDisplay(given, qEnvironmentVariable("QT_QPA_PLATFORM"),
                                                     qEnvironmentVariable("DISPLAY"),
                                                     qEnvironmentVariable("WAYLAND_DISPLAY")))) {
        if (answer->code == exitDone)
            RunOutput().plain(answer->text);
        else
            RunOutput().message(answer->text);
        return answer->code;
    }
    QApplication application(arguments.count(), arguments.vector());
    QCoreApplication::setApplicationName(QStringLiteral("Velloran"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velloran"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(programVersion));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    return runVelloran(arguments.remaining(), makeWindow, RunOutput());
}

} // namespace velloran::app
