/*
 * Decides which path is slower from the measured times, or from the kind of device until both have
 * been measured.
 */
#include "app/window/previewPathTimes.h"

namespace velloran::app {

bool previewSlowerThanCpu(const PreviewPathTimes& times) {
    // Example: a preview frame of 30 ms against 20 ms of evaluation and a 5 ms plain frame is
    // slower, as 30 > 25.
    if (times.previewFrameMs > 0.0 && times.cpuEvaluateMs > 0.0)
        return times.previewFrameMs > times.cpuEvaluateMs + times.plainFrameMs;
    return times.softwareRasteriser;
}

} // namespace velloran::app
