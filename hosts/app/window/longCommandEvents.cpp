#include "app/window/longCommandEvents.h"

#include <QCoreApplication>

namespace velloran::app {

bool eventsThenContinue(const bool& cancelRequested) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !cancelRequested;
}

} // namespace velloran::app
