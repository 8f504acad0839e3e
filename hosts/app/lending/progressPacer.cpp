/*
 * Measures the gap from the last report it let through, so dropped reports do not postpone the
 * next one shown.
 */
#include "app/lending/progressPacer.h"

namespace velloran::app {

bool ProgressPacer::due(std::size_t done, std::size_t total, int64_t nowMs) {
    if (shownOnce_ && done < total && nowMs - lastShownMs_ < intervalMs)
        return false;
    shownOnce_ = true;
    lastShownMs_ = nowMs;
    return true;
}

} // namespace velloran::app
