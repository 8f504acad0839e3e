/*
 * Sets process-wide state that later code reads: allocator limits, an environment variable and the
 * default surface format.
 */
#include "app/main/prepareProcess.h"

#include "app/main/keepFreedMemory.h"
#include "app/render/setDefaultSurfaceFormat.h"

#include <QSurfaceFormat>
#include <QtGlobal>

#include <cstring>

namespace velloran::app {

void prepareProcess(int argc, char** argv) {
    keepFreedMemory();
    // The raw arguments are scanned because this runs before an application object could supply
    // them; index 0, the program, is passed over.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--ui-screenshot") == 0 &&
            !qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"))
            qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

    // The application's format first, so that turning vertical sync off keeps its version.
    setDefaultSurfaceFormat();
    if (qEnvironmentVariableIntValue("VELLORAN_APP_NO_VSYNC") != 0) {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setSwapInterval(0);
        QSurfaceFormat::setDefaultFormat(format);
    }
}

} // namespace velloran::app
