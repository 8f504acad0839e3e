#pragma once

#include "app/viewport/GpuPreviewTargets.h"

#include <cstdint>
#include <string>

class QRhi;

namespace velloran::gpu {
struct LookBounds;
}

namespace velloran::app {

// How the renderer reaches the GPU look preview, which writes dragged strand points straight
// into what the viewport draws from. Called on the thread that owns the QRhi, once per frame.
class GpuPreviewHook {
public:
    virtual ~GpuPreviewHook() = default;

    // The device the viewport draws with this frame.
    virtual void syncRhi(QRhi* rhi) = 0;
    // Points the preview's run writes; the strand item must hold exactly as many.
    virtual uint64_t pointCount() const = 0;
    // A run was asked for and not yet attempted.
    virtual bool hasPendingRun() const = 0;
    // Writes the points into the targets; false with the reason when it did not.
    virtual bool run(QRhi* rhi, const GpuPreviewTargets& targets, std::string& reason) = 0;
    // Drops every GPU object the preview made on the viewport's device.
    virtual void releaseEngine() = 0;
    // A box sure to hold the points of the last run (gpu/conservativeBounds.h).
    virtual gpu::LookBounds writtenBounds() const = 0;
};

} // namespace velloran::app
