#include "app/window/longCommandEvents.h"

#include <QCoreApplication>

namespace velloran::app {

bool eventsThenContinue(const std::atomic<bool>& cancelRequested) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !cancelRequested;
}

} // namespace velloran::app
