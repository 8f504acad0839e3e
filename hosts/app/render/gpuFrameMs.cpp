/*
 * Keeps the last reported GPU time of each watched QRhi in one function-local table, which the
 * device's callback writes and gpuFrameMs reads.
 */
#include "app/render/gpuFrameMs.h"

#include "app/render/PerDevice.h"

namespace velloran::app {
namespace {

PerDevice<double>& lastGpuFrameMs() {
    static PerDevice<double> times;
    return times;
}

} // namespace

void watchGpuFrameTime(QRhi* rhi) {
    // The entry goes in before the callback is registered, so a device that is already watched
    // gets no second callback.
    if (!rhi || !lastGpuFrameMs().add(rhi, 0.0))
        return;
    rhi->addGpuFrameTimeCallback([rhi](float ms) { lastGpuFrameMs().set(rhi, ms); });
}

double gpuFrameMs(const QRhi* rhi) { return lastGpuFrameMs().find(rhi).value_or(0.0); }

} // namespace velloran::app
