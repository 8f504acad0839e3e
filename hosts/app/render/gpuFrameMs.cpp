#include "app/render/gpuFrameMs.h"

#include <QtGui/private/qrhi_p.h>

#include <unordered_map>

namespace velloran::app {
namespace {

// User-interface thread only, like the QRhis themselves.
std::unordered_map<const QRhi*, double>& lastGpuFrameMs() {
    static std::unordered_map<const QRhi*, double> times;
    return times;
}

} // namespace

void watchGpuFrameTime(QRhi* rhi) {
    if (!rhi || lastGpuFrameMs().count(rhi))
        return;
    lastGpuFrameMs().emplace(rhi, 0.0);
    rhi->addGpuFrameTimeCallback([rhi](float ms) { lastGpuFrameMs()[rhi] = ms; });
    rhi->addCleanupCallback([](QRhi* gone) { lastGpuFrameMs().erase(gone); });
}

double gpuFrameMs(const QRhi* rhi) {
    const auto found = lastGpuFrameMs().find(rhi);
    return found == lastGpuFrameMs().end() ? 0.0 : found->second;
}

} // namespace velloran::app
