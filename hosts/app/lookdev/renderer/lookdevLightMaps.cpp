#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/renderer/lookdevFrame.h"

namespace velloran::app {

void LookdevRenderer::hairMoved() {
    // On a CPU rasteriser the maps are most of a frame: a Noise drag over the sample drew 590 ms
    // frames with them and 220 ms without.
    if (refineSliceMs > 0.0 && !shadowsDirty_ && lightMapsHaveHair_) {
        lightMapsBehind_ = true;
        hairMovedNs_ = frameClockNs();
        nextLightMap_ = 0;
    } else {
        shadowsDirty_ = true;
    }
    volumeDirty_ = true;
    resetAccumulation();
}

bool LookdevRenderer::lightMapsDue(int64_t nowNs) const {
    return lightMapsBehind_ && !refinementHeld &&
           double(nowNs - hairMovedNs_) >= lightMapQuietMs * 1e6;
}

bool LookdevRenderer::leaveFirstHairToLines(QRhi* rhi, QRhiCommandBuffer* commands,
                                            const OrbitCamera& camera,
                                            const QMatrix4x4& viewProjection) {
    Resources& set = *resources_;
    const bool hairReady = set.pointsTexture && set.hairIndexCount > 0 && set.hairPipeline;
    if (!linesWhileMoving || hairFrameDrawn_ || !hairReady || !shadowsDirty_ ||
        lighting_.quality != 1 || !(refineSliceMs > 0.0) || refinementHeld)
        return false;
    takeFrameInterval();
    changedBefore_ = true;
    changed_ = false;
    skipTiming_ = true;
    reducedFrame_ = true;
    linesStoodIn_ = true;
    linesOnShow_ = true;

    LookdevFrame frame;
    frame.rhi = rhi;
    frame.commands = commands;
    frame.pending = rhi->nextResourceUpdateBatch();
    frame.frameSize = set.size;
    frame.hairReady = true;
    setFrameLights(frame);
    writeFrameBlocks(frame, camera, viewProjection);
    // Cleared, so that a frame that reads them before they are drawn finds no shadow.
    for (size_t map = 0; map < lightMapBounds_.size(); ++map)
        recordDeepOpacityMap(frame, map, false);
    recordShadowMaps(frame);
    if (frame.pending)
        commands->resourceUpdate(frame.pending);
    // Due at once: nothing on show reads them until they are all drawn.
    lightMapsBehind_ = true;
    nextLightMap_ = 0;
    hairMovedNs_ = frameClockNs() - int64_t(lightMapQuietMs * 1e6);
    return true;
}

bool LookdevRenderer::refreshLightMap(QRhi* rhi, QRhiCommandBuffer* commands,
                                      const OrbitCamera& camera, const QMatrix4x4& viewProjection) {
    // The clock is read only with maps behind.
    if (!lightMapsBehind_ || shadowsDirty_ || changed_ || !lightMapsDue(frameClockNs()))
        return false;
    Resources& set = *resources_;
    LookdevFrame frame;
    frame.rhi = rhi;
    frame.commands = commands;
    frame.pending = rhi->nextResourceUpdateBatch();
    frame.frameSize = set.size;
    frame.hairReady = set.pointsTexture && set.hairIndexCount > 0 && set.hairPipeline;
    setFrameLights(frame);
    // The maps without a light were cleared when the lights were set, and stay clear.
    while (nextLightMap_ < lightMapBounds_.size() &&
           !(frame.hairReady && lightMapLit(frame, nextLightMap_)))
        ++nextLightMap_;
    if (nextLightMap_ < lightMapBounds_.size()) {
        writeFrameBlocks(frame, camera, viewProjection);
        recordDeepOpacityMap(frame, nextLightMap_, true);
        ++nextLightMap_;
    }
    if (frame.pending)
        commands->resourceUpdate(frame.pending);
    if (nextLightMap_ >= lightMapBounds_.size()) {
        lightMapsBehind_ = false;
        nextLightMap_ = 0;
        sampleIndex_ = 0;
    }
    return true;
}

} // namespace velloran::app
