#include "app/main/velloranMain.h"

#include "app/main/QtArguments.h"
#include "app/main/RunOutput.h"
#include "app/main/prepareProcess.h"

#include <QApplication>
#include <QSettings>

namespace velloran::app {

int velloranMain(int argc, char** argv, const MakeRunWindow& makeWindow) {
    prepareProcess(argc, argv);
    // Qt removes the options it reads itself; the run sees only the rest.
    QtArguments arguments(argc, argv);
    QApplication application(arguments.count(), arguments.vector());
    QCoreApplication::setApplicationName(QStringLiteral("Velloran"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velloran"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.19.1"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    return runVelloran(arguments.remaining(), makeWindow, RunOutput());
}

} // namespace velloran::app
