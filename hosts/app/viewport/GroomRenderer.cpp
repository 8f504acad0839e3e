/*
 * Keeps the renderer's draw items and settings, and carries what is shown across a change of
 * graphics device. The shown geometry and the CPU arrays outlive the GPU objects: releaseResources
 * and meetDevice free the objects and mark the same content for upload, while clear also forgets
 * the hair layers, guide dots and overlay. meetDevice hooks each new device's destruction, so that
 * releaseResources still runs if the device goes first.
 */
#include "app/viewport/GroomRenderer.h"

#include "app/lookdev/Surface.h"
#include "app/viewport/GpuPreviewHook.h"
#include "app/viewport/StagedStrandUpload.h"
#include "app/viewport/StrandDraw.h"
#include "display/DisplayGeometry.h"
#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "gpu/GLWorker.h"
#include "graph/StrandChanges.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

namespace velloran::app {

GroomRenderer::GroomRenderer()
    : scalpItem_(std::make_unique<DrawItem>()), guideDotsItem_(std::make_unique<DrawItem>()),
      overlayItem_(std::make_unique<DrawItem>()), scalpSurface_(std::make_shared<Surface>()),
      strandDraw_(std::make_unique<StrandDraw>()),
      deviceToken_(std::make_shared<GroomRenderer*>(this)) {
    for (auto& item : items_) {
        item = std::make_unique<DrawItem>();
        // Only these layers may stage an upload; the scalp, guide dots and overlay keep the
        // default of false.
        item->mayStage = true;
    }
    scalpSurface_->name = "scalp";
    scalpSurface_->material = surfaceMaterialPreset("scalp");
    scalpItem_->kind = DrawKind::Surface;
    const Vec3f& base = scalpSurface_->material.baseColor;
    scalpItem_->color = {base.x, base.y, base.z, 1.0f};
    guideDotsItem_->kind = DrawKind::Dots;
    overlayItem_->kind = DrawKind::OverlayColoredLines;
}

GroomRenderer::~GroomRenderer() = default;

bool GroomRenderer::setHair(std::shared_ptr<const StrandSet> strands, uint64_t version,
                            HairChange change) {
    return lookdev_.setHair(std::move(strands), scalp_, version, std::move(change));
}

bool GroomRenderer::setHairLook(const HairLook& look) {
    if (look == hairLook_)
        return false;
    hairLook_ = look;
    return true;
}

bool GroomRenderer::setWidthCoverage(bool coverage, float scale, float fraction) {
    // The floats are compared exactly, so even the smallest difference counts as a change and
    // returns true.
    if (coverage == widthCoverage && scale == widthScale && fraction == densityFraction)
        return false;
    widthCoverage = coverage;
    widthScale = scale;
    densityFraction = fraction;
    return true;
}

bool GroomRenderer::setClumpLod(bool on, float error) {
    // The setting is held twice, here and in lookdev_, and both copies are compared. If only
    // lookdev_ differs, the call still writes both and returns true.
    if (on == clumpLod && error == clumpLodError && on == lookdev_.clumpLod &&
        error == lookdev_.clumpLodError)
        return false;
    clumpLod = lookdev_.clumpLod = on;
    clumpLodError = lookdev_.clumpLodError = error;
    return true;
}

void GroomRenderer::setLookdev(bool enabled) {
    lookdevEnabled_ = enabled;
    // Accumulation restarts even when the value did not change.
    lookdev_.resetAccumulation();
}

void GroomRenderer::setPartialUploads(bool enabled) {
    partialUploads_ = enabled;
    lookdev_.partialUploads = enabled;
}

void GroomRenderer::setGpuPreview(GpuPreviewHook* preview) {
    // The previous hook must still be alive here, as it is asked to drop its engine. Passing the
    // same hook again keeps the engine; null detaches it.
    if (gpuPreview_ && gpuPreview_ != preview)
        gpuPreview_->releaseEngine();
    gpuPreview_ = preview;
}

void GroomRenderer::clear() {
    strandDraw_->release();
    for (auto& item : items_) {
        item->releaseGpu();
        item->pendingGeometry.reset();
        item->pendingChanges.reset();
        item->pendingColors.reset();
        item->visible = false;
    }
    // releaseGpu keeps pending work, so that was dropped by hand above. The record of what was
    // shown must go too, or uploadShownAgain would bring the old groom back on the next device.
    shown_.fill(ShownLayer());
    shownOverlay_.reset();
    guideDotsItem_->releaseGpu();
    // With no indices left, a later device change does not mark the dots for upload.
    guideDotsItem_->cpuIndices.clear();
    guideDotsItem_->visible = false;
    overlayItem_->releaseGpu();
    overlayItem_->pendingGeometry.reset();
    overlayItem_->visible = false;
    lookdev_.forgetHair();
}

void GroomRenderer::releaseResources() {
    for (auto& item : items_)
        item->releaseGpu();
    overlayItem_->releaseGpu();
    for (DrawItem* item : {scalpItem_.get(), guideDotsItem_.get()}) {
        item->releaseGpu();
        // releaseGpu keeps the CPU arrays, so items that have indices are marked for upload from
        // them; an empty item has nothing to send.
        item->cpuDirty = !item->cpuIndices.empty();
    }
    for (auto& item : propItems_) {
        item->releaseGpu();
        item->cpuDirty = !item->cpuIndices.empty();
    }
    pipelines_ = PipelineSet();
    lookdevPipelines_ = PipelineSet();
    translucentDrawn_.clear();
    strandDraw_->release();
    strandsDrawn_ = false;
    wholeStrandsDue_ = false;
    lookdevPrepareDue_ = false;
    lookdevReadyBehindLines_ = false;
    uploadShownAgain();
    rhi_ = nullptr;
    bufferWorker_.reset();
    stagingFailed_ = false;
    lookdev_.releaseResources();
    if (gpuPreview_)
        gpuPreview_->releaseEngine();
}

// Newer geometry wins: if a layer shows A and B is pending, B stays queued; with nothing pending,
// A is queued again.
void GroomRenderer::uploadShownAgain() {
    for (uint32_t i = 0; i < displayLayerCount; ++i) {
        DrawItem& item = *items_[i];
        if (item.pendingGeometry || !shown_[i].geometry)
            continue;
        item.pendingGeometry = shown_[i].geometry;
        // Changes are relative to buffers that no longer exist, so the geometry has to be uploaded
        // whole.
        item.pendingChanges.reset();
        item.pendingColors = shown_[i].colors;
    }
    if (!overlayItem_->pendingGeometry)
        overlayItem_->pendingGeometry = shownOverlay_;
}

// All of this comes before the check of watchedDevices_, so it also happens for a device met
// before; only the callback is added once.
void GroomRenderer::meetDevice(QRhi* rhi) {
    for (auto& item : items_)
        item->releaseGpu();
    for (DrawItem* item : {scalpItem_.get(), guideDotsItem_.get()}) {
        item->releaseGpu();
        item->cpuDirty = !item->cpuIndices.empty();
    }
    for (auto& item : propItems_) {
        item->releaseGpu();
        item->cpuDirty = !item->cpuIndices.empty();
    }
    overlayItem_->releaseGpu();
    strandDraw_->release();
    strandsDrawn_ = false;
    wholeStrandsDue_ = false;
    lookdevPrepareDue_ = false;
    lookdevReadyBehindLines_ = false;
    uploadShownAgain();
    bufferWorker_.reset();
    stagingFailed_ = false;
    pipelines_ = PipelineSet();
    lookdevPipelines_ = PipelineSet();
    if (gpuPreview_)
        gpuPreview_->releaseEngine();
    // A QRhi destroyed without releaseResources would leave objects of a dead device, which
    // a new QRhi at the same address would take for its own. Qt 6.4 cannot remove a callback,
    // hence one per device and the token a destroyed renderer leaves expired.
    if (!watchedDevices_.insert(rhi).second)
        return;
    const std::weak_ptr<GroomRenderer*> token = deviceToken_;
    rhi->addCleanupCallback([token](QRhi* going) {
        const std::shared_ptr<GroomRenderer*> alive = token.lock();
        if (!alive)
            return;
        GroomRenderer& renderer = **alive;
        // Forgetting the address lets a later QRhi created at the same place get a callback of its
        // own.
        renderer.watchedDevices_.erase(going);
        // Only the current device's end matters: after a move from A to B, destroying A must leave
        // B's objects alone.
        if (renderer.rhi_ == going)
            renderer.releaseResources();
    });
}

} // namespace velloran::app
