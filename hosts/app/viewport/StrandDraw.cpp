#include "app/viewport/StrandDraw.h"

#include "display/DisplayGeometry.h"

namespace velloran::app {

StrandDraw::StrandDraw() = default;
StrandDraw::~StrandDraw() = default;

void StrandDraw::release() {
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

} // namespace velloran::app
