/*
 * Spreads the redrawing of the hair's shadow and deep opacity maps over several frames after the
 * hair moved. Moving the hair marks the maps behind and notes the time; once the hair has been
 * quiet long enough, refreshLightMap draws one map, or one slice of a map, and continueLightMaps
 * can add further slices. Both go through drawNextLightMap, which takes the shadow maps first and
 * clears lightMapsBehind_ after the last deep opacity map. The map, pass and cut reached are kept
 * in members between calls, so any change of the hair has to restart them.
 */
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/renderer/lookdevFrame.h"
#include "app/lookdev/renderer/lookdevGpu.h"

#include <algorithm>

namespace velloran::app {

void LookdevRenderer::hairMoved() {
    // On a CPU rasteriser the maps are most of a frame: a Noise drag over the sample drew 590 ms
    // frames with them and 220 ms without.
    if (refineSliceMs > 0.0 && !shadowsDirty_ && lightMapsHaveHair_) {
        // The old maps stay in use and the restart drops a half-drawn sequence, since its slices
        // would mix two hair shapes. Each further move renews the time, so a steady drag keeps the
        // redraw waiting.
        lightMapsBehind_ = true;
        hairMovedNs_ = frameClockNs();
        restartLightMaps();
    } else {
        // Maps without hair, or already dirty, have nothing usable to keep showing, so they are
        // left to the full redraw.
        shadowsDirty_ = true;
    }
    volumeDirty_ = true;
    resetAccumulation();
}

// Times are in nanoseconds and the quiet time in milliseconds: a value of 200 would need
// 200,000,000 ns since the last move.
bool LookdevRenderer::lightMapsDue(int64_t nowNs) const {
    return lightMapsBehind_ && !refinementHeld &&
           double(nowNs - hairMovedNs_) >= lightMapQuietMs * 1e6;
}

bool LookdevRenderer::leaveDirtyMapsToLines(QRhi* rhi, QRhiCommandBuffer* commands,
                                            const OrbitCamera& camera,
                                            const QMatrix4x4& viewProjection) {
    Resources& set = *resources_;
    const bool hairReady = set.pointsTexture && set.hairIndexCount > 0 && set.hairPipeline;
    if (!linesWhileMoving || (hairFrameDrawn_ && !linesOnShow_) || !hairReady || !shadowsDirty_ ||
        lighting_.quality != 1 || !(refineSliceMs > 0.0) || refinementHeld || interacting)
        return false;
    standInLines();
    clearLightMapsBehind(rhi, commands, camera, viewProjection, false);
    return true;
}

void LookdevRenderer::clearLightMapsBehind(QRhi* rhi, QRhiCommandBuffer* commands,
                                           const OrbitCamera& camera,
                                           const QMatrix4x4& viewProjection, bool onlyUnlit) {
    Resources& set = *resources_;
    LookdevFrame frame;
    frame.rhi = rhi;
    frame.commands = commands;
    frame.pending = rhi->nextResourceUpdateBatch();
    frame.frameSize = set.size;
    frame.hairReady = true;
    setFrameLights(frame);
    writeFrameBlocks(frame, camera, viewProjection);
    // Cleared, so that a frame that reads them before they are drawn finds no shadow. The maps
    // without a light are not drawn again, and stay clear.
    for (size_t map = 0; map < lightMapBounds_.size(); ++map)
        if (!onlyUnlit || !lightMapLit(frame, map))
            recordDeepOpacityMap(frame, map, false);
    // Nothing on show reads the shadow maps either: they come first among the maps behind.
    if (shadowsDirty_) {
        shadowsDirty_ = false;
        lightMapsHaveHair_ = frame.hairReady;
        shadowMapsBehind_ = !resources_->shadowTargets.empty();
        nextShadowMap_ = 0;
    }
    if (frame.pending)
        commands->resourceUpdate(frame.pending);
    // Due at once: nothing on show reads them until they are all drawn.
    lightMapsBehind_ = true;
    restartLightMaps();
    // Backdated by the whole quiet time, so that lightMapsDue does not wait for it.
    hairMovedNs_ = frameClockNs() - int64_t(lightMapQuietMs * 1e6);
}

void LookdevRenderer::restartLightMaps() {
    nextLightMap_ = 0;
    lightMapSlicing_ = false;
    mapSlicePass_ = 0;
    mapSliceCut_ = 0;
}

bool LookdevRenderer::lightMapsSliced() const {
    return behindStandIn() && refineSliceMs > 0.0 && resources_->domTargets[0].depthKeptTarget &&
           hairCutsWhole();
}

bool LookdevRenderer::lightMapSliceOpen() const {
    return lightMapSlicing_ && lightMapsBehind_ && !shadowsDirty_ && lightMapsSliced();
}

bool LookdevRenderer::refreshLightMap(QRhi* rhi, QRhiCommandBuffer* commands,
                                      const OrbitCamera& camera, const QMatrix4x4& viewProjection) {
    // The clock is read only with maps behind. Behind a stand-in nothing waits to be shown.
    if (!lightMapsBehind_ || shadowsDirty_ || (changed_ && !behindStandIn()) ||
        !lightMapsDue(frameClockNs()))
        return false;
    Resources& set = *resources_;
    LookdevFrame frame;
    frame.rhi = rhi;
    frame.commands = commands;
    frame.pending = rhi->nextResourceUpdateBatch();
    frame.frameSize = set.size;
    frame.hairReady = set.pointsTexture && set.hairIndexCount > 0 && set.hairPipeline;
    setFrameLights(frame);
    writeFrameBlocks(frame, camera, viewProjection);
    lightMapSlicing_ = lightMapsSliced();
    drawNextLightMap(frame);
    // Drops the timing drawLightMapSlice may have set, so continueLightMaps does not adapt the
    // slice size from a frame that also wrote the frame blocks.
    timedMapSlicePass_ = -1;
    if (frame.pending)
        commands->resourceUpdate(frame.pending);
    return true;
}

// Adds one more step to a sequence that refreshLightMap opened. It does not call writeFrameBlocks,
// and so relies on the blocks written then.
bool LookdevRenderer::continueLightMaps(QRhi* rhi, QRhiCommandBuffer* commands) {
    if (!lightMapSliceOpen() || interacting || !lightMapsDue(frameClockNs()))
        return false;
    const double sinceLast = takeFrameInterval();
    // The interval since the last frame is the cost of the slice recorded in the previous call, so
    // it is credited to that slice's pass before a new one is drawn.
    if (timedMapSlicePass_ >= 0)
        adaptSliceSize(mapSliceSizes_[timedMapSlicePass_], true, sinceLast);
    timedMapSlicePass_ = -1;
    skipTiming_ = true;
    LookdevFrame frame;
    frame.rhi = rhi;
    frame.commands = commands;
    frame.frameSize = resources_->size;
    frame.hairReady = true;
    setFrameLights(frame);
    drawNextLightMap(frame);
    if (frame.pending)
        commands->resourceUpdate(frame.pending);
    return true;
}

void LookdevRenderer::drawNextLightMap(LookdevFrame& frame) {
    if (shadowMapsBehind_) {
        recordShadowMap(frame, nextShadowMap_);
        shadowMapsBehind_ = ++nextShadowMap_ < resources_->shadowTargets.size();
        // One shadow map per call: with three targets, three calls pass before the first deep
        // opacity map.
        return;
    }
    // The maps without a light were cleared when the lights were set, and stay clear.
    if (mapSlicePass_ == 0 && mapSliceCut_ == 0)
        while (nextLightMap_ < lightMapBounds_.size() &&
               !(frame.hairReady && lightMapLit(frame, nextLightMap_)))
            ++nextLightMap_;
    // Tested anew after the skip: when no map is left with a light, this call draws nothing and
    // goes straight on to finish the sequence.
    if (nextLightMap_ < lightMapBounds_.size()) {
        bool whole = true;
        if (lightMapSlicing_)
            whole = drawLightMapSlice(frame);
        else
            recordDeepOpacityMap(frame, nextLightMap_, true);
        if (whole)
            ++nextLightMap_;
    }
    if (nextLightMap_ >= lightMapBounds_.size()) {
        lightMapsBehind_ = false;
        lookMapsBehind_ = false;
        restartLightMaps();
        // Samples gathered with the old maps must not be averaged with those lit by the new ones.
        sampleIndex_ = 0;
    }
}

// Draws the next run of hair indices into the current map, first through the depth pass and then
// through the layers pass, which reads that depth. True only when both are complete.
bool LookdevRenderer::drawLightMapSlice(LookdevFrame& frame) {
    Resources& set = *resources_;
    const size_t map = nextLightMap_;
    DeepOpacityTarget& target = set.domTargets[map];
    const bool depth = mapSlicePass_ == 0;
    const bool first = mapSliceCut_ == 0;
    // The first slice starts the target afresh; later ones use the kept target, or they would wipe
    // what the earlier slices drew.
    QRhiTextureRenderTarget* pass =
        depth ? (first ? target.depthTarget : target.depthKeptTarget).get()
              : (first ? target.layersTarget : target.layersKeptTarget).get();
    frame.commands->beginPass(pass, depth ? Qt::black : QColor(0, 0, 0, 0),
                              QRhiDepthStencilClearValue(1.0f, 0), frame.pending);
    // beginPass has taken the batch over, and the callers submit whatever is still pending, so it
    // must not be left here.
    frame.pending = nullptr;
    setViewportSize(QSize(target.size, target.size), passViewport);
    const std::vector<uint32_t>& cuts = set.hairCuts;
    const size_t from = mapSliceCut_;
    const size_t planned = size_t(std::max(mapSliceSizes_[mapSlicePass_], 1));
    // With cuts 0, 300, 600, 700 and a size of 2, the first slice draws indices 0 to 599 and the
    // second the last 100. The second is one cut long, not two, so it is not timed. The list must
    // not be empty, as size() - 1 would wrap.
    const size_t to = std::min(cuts.size() - 1, from + planned);
    // A pass's short last slice tells nothing of the size.
    timedMapSlicePass_ = to - from == planned ? mapSlicePass_ : -1;
    drawCalls_ += drawHairIndices(
        *frame.commands, set, depth ? set.hairDepthPipeline.get() : set.hairDomPipeline.get(),
        depth ? set.hairDepthBindings[map].get() : set.hairDomBindings[map].get(), passViewport,
        cuts[from], cuts[to] - cuts[from]);
    frame.commands->endPass();
    mapSliceCut_ = to;
    if (to + 1 < cuts.size())
        return false;
    mapSliceCut_ = 0;
    if (depth) {
        mapSlicePass_ = 1;
        return false;
    }
    mapSlicePass_ = 0;
    // Recorded only now, because until both passes are complete the map does not match these
    // bounds.
    lightMapBounds_[map] = hairBounds_;
    return true;
}

} // namespace velloran::app
