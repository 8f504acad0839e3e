#include "app/window/longCommandEvents.h"

#include "app/lending/LentWork.h"

#include <QCoreApplication>

namespace velloran::app {

bool eventsThenContinue(const std::atomic<bool>& cancelRequested) {
    // What the events run is not the command's work: the groom refuses its edits.
    const LentWork::Pause paused;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !cancelRequested;
}

} // namespace velloran::app
