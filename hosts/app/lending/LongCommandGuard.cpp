/*
 * Holds the state of one command at a time; a cancel is taken only while a job is named, and a
 * requested close is handed back once, by end.
 */
#include "app/lending/LongCommandGuard.h"

#include <utility>

namespace velloran::app {

void LongCommandGuard::begin(const QString& job, QWidget* cancel) {
    // Must not be empty, since busy reads an empty job as idle.
    job_ = job;
    cancelWidget_ = cancel;
    cancelRequested_ = false;
    closeRequested_ = false;
}

bool LongCommandGuard::end() {
    job_.clear();
    cancelWidget_ = nullptr;
    return std::exchange(closeRequested_, false);
}

bool LongCommandGuard::requestCancel() {
    if (!busy())
        return false;
    cancelRequested_ = true;
    return true;
}

} // namespace velloran::app
