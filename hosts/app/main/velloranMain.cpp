#include "app/main/velloranMain.h"

#include "app/main/RunOutput.h"
#include "app/main/prepareProcess.h"

#include <QApplication>
#include <QSettings>

namespace velloran::app {

int velloranMain(int argc, char** argv, const MakeRunWindow& makeWindow) {
    prepareProcess(argc, argv);
    // Removes the options Qt reads itself; the run sees only the rest.
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velloran"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velloran"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.19.1"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    return runVelloran(QCoreApplication::arguments(), makeWindow, RunOutput());
}

} // namespace velloran::app
