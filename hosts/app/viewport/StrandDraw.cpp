/*
 * Polls the aside cull and tears down the level of detail's draw state. Buffers are dropped along
 * with the keys that describe them, so no key matches a buffer that is gone.
 */
#include "app/viewport/StrandDraw.h"

#include "display/DisplayGeometry.h"

#include <chrono>

namespace velloran::app {

bool StrandDraw::AsideCull::done() const {
    // A zero wait only reads the future's status: a cull still running gives false at once.
    return list.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

StrandDraw::StrandDraw() = default;
StrandDraw::~StrandDraw() = default;

void StrandDraw::release() {
    retireCulling();
    indexBuffer.reset();
    motionIndexBuffer.reset();
    motionKey = 0;
    motionLines.reset();
    thinned = false;
    for (int slot = 0; slot < rangeSlots; ++slot) {
        rangeBindings[slot].reset();
        rangeUniforms[slot].reset();
    }
    clumpLineItem.releaseGpu();
    clumpLineItem.pendingGeometry.reset();
    clumpLineItem.visible = false;
    indexKey = 0;
    occludersKey = 0;
    occluderDepth.reset();
    occluderDepthKey = 0;
    clumpLineKey = 0;
    clumpLineColorKey = 0;
    replacedItem = nullptr;
}

void StrandDraw::retireCulling() {
    culling.reset();
    culler.dropWaiting();
}

} // namespace velloran::app
