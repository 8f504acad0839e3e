#include "app/lookdev/renderer/lookdevFrame.h"

#include "app/lookdev/Surface.h"
#include "app/lookdev/hairSlices.h"
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/renderer/lookdevGpu.h"
#include "app/lookdev/renderer/lookdevTargets.h"
#include "app/lookdev/sceneBands.h"
#include "app/render/OrbitCamera.h"

#include <QColor>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace velloran::app {
namespace {

// No frame longer than this counts as part of an interaction or feeds the timing.
constexpr double frameGapMs = 200.0;
// A quarter of the pixels: the first frame of a CPU rasteriser in seconds, not tens of them.
constexpr float firstFrameScale = 0.5f;
constexpr int lightMapSize = deepOpacityMapSizes[0];
constexpr int skyMapSize = deepOpacityMapSizes[3];
constexpr int accumulatedSampleCap = 256;

const QColor transparentClear(0, 0, 0, 0);
const QRhiDepthStencilClearValue frameDepthClear(1.0f, 0);

lookdev::Vec4 blockVec4(const Vec3f& v, float w) { return {v.x, v.y, v.z, w}; }

lookdev::Mat4 blockMatrix(const QMatrix4x4& m) {
    lookdev::Mat4 out;
    std::memcpy(out.data(), m.constData(), sizeof(out));
    return out;
}

// Half the diagonal of the hair's box (of the whole scene without one), at least 0.001; 1 with
// neither.
float hairRadius(const SceneBounds& hair, const SceneBounds& scene) {
    const SceneBounds& box = hair.valid ? hair : scene;
    if (!box.valid)
        return 1.0f;
    return std::max(0.001f, 0.5f * length(box.max - box.min));
}

// Begins a pass that takes the frame's pending uploads, if any are left.
void beginFramePass(LookdevFrame& frame, QRhiRenderTarget* target, const QColor& clear) {
    frame.commands->beginPass(target, clear, frameDepthClear, frame.pending);
    frame.pending = nullptr;
}

QRhiResourceUpdateBatch& pendingBatch(LookdevFrame& frame) {
    if (!frame.pending)
        frame.pending = frame.rhi->nextResourceUpdateBatch();
    return *frame.pending;
}

template <typename Block>
void uploadBlock(LookdevFrame& frame, QRhiBuffer* buffer, const Block& block) {
    pendingBatch(frame).updateDynamicBuffer(buffer, 0, quint32(sizeof(Block)), &block);
}

// Whether a hair ribbon can reach full coverage, the only ribbons the opaque hair pass keeps:
// a point's width must span the half-pixel minimum at its distance, and no point lies nearer
// than the hair's box. Unknown widths keep the pass.
bool mayDrawOpaqueHair(const lookdev::ViewBlock& camera, float widestHair,
                       const SceneBounds& hair) {
    const float widthScale = camera.pixel[2];
    if (!hair.valid || !std::isfinite(widestHair) || !(widthScale >= 0.0f))
        return true;
    const Vec3f eye{camera.view[0], camera.view[1], camera.view[2]};
    const Vec3f nearest{std::clamp(eye.x, hair.min.x, hair.max.x),
                        std::clamp(eye.y, hair.min.y, hair.max.y),
                        std::clamp(eye.z, hair.min.z, hair.max.z)};
    // The ribbon program keeps coverage from 0.999; 0.99 leaves room for its rounding.
    return widestHair * widthScale >= 0.99f * camera.pixel[0] * length(eye - nearest);
}

} // namespace

Vec3f skyDirectionOf(const std::array<Vec3f, 9>& environmentSh) {
    const Vec3f d{luminance709(environmentSh[3]), luminance709(environmentSh[1]),
                  luminance709(environmentSh[2])};
    const float g = length(d) + 1e-6f;
    return normalized(Vec3f{0.5f * d.x, g + 0.5f * d.y, 0.5f * d.z});
}

bool LookdevRenderer::render(QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget*,
                             const OrbitCamera& camera, const QMatrix4x4& viewProjection,
                             const std::function<void(QRhiCommandBuffer*)>& drawOverlays) {
    drawCalls_ = 0;
    Resources& set = *resources_;
    if (!rhi || !commands || !set.tonemapPipeline || !set.surfacePipeline || set.size.isEmpty())
        return false;
    linesStoodIn_ = false;
    waitedBehindLines_ = false;
    if (retone(rhi, commands))
        return true;
    if (leaveToLines() || leaveDirtyMapsToLines(rhi, commands, camera, viewProjection))
        return false;
    if (holdPictureForLook())
        return true;
    releaseHeldPicture();
    // After the lines the image held is from before the motion: the lines stay on show, and
    // the first sample after them is drawn in slices behind them. The light maps behind come
    // first: a sample over maps still being drawn would be shown. A held picture stands in
    // the same way.
    if (behindStandIn()) {
        // The held picture's frames only show it: the maps' first step comes behind it. The
        // picture reads no map and the first sample waits for them all, so the lit ones are only
        // drawn again; clearing them took most of a drag's frames on a CPU rasteriser.
        if (pictureHeld_ && shadowsDirty_ && !refinementHeld && !interacting) {
            clearLightMapsBehind(rhi, commands, camera, viewProjection, true);
            lookMapsBehind_ = true;
            return true;
        }
        // A hair build still running would give the sample the hair before it.
        if (refinementHeld || interacting || buildPending_ ||
            (lightMapsBehind_ && !shadowsDirty_)) {
            // The frame that uploads the hair leaves the next map to the frame after it: after
            // an orbit on a CPU rasteriser, the map's first slice added 28 ms to the upload's 10.
            waitedBehindLines_ =
                refinementHeld || interacting ||
                (!hairUploaded_ && !refreshLightMap(rhi, commands, camera, viewProjection));
            linesStoodIn_ = linesOnShow_;
            return !linesOnShow_;
        }
        if (continueSlice(rhi, commands)) {
            linesStoodIn_ = linesOnShow_;
            return !linesOnShow_;
        }
    } else if (showsMeanAgain() || continueSlice(rhi, commands) ||
               refreshLightMap(rhi, commands, camera, viewProjection)) {
        return true;
    }

    LookdevFrame frame;
    frame.rhi = rhi;
    frame.commands = commands;
    frame.pending = rhi->nextResourceUpdateBatch();
    beginFrame(frame);
    writeFrameBlocks(frame, camera, viewProjection);

    recordDeepOpacityMaps(frame);
    recordShadowMaps(frame);
    recordSubsurface(frame);
    recordVisibilityPasses(frame);
    recordPointShading(frame);
    recordScenePass(frame, drawOverlays);
    recordHairComposite(frame);
    recordAccumulation(frame);
    if (frame.pending)
        commands->resourceUpdate(frame.pending);
    linesStoodIn_ = linesOnShow_;
    return !linesOnShow_;
}

void LookdevRenderer::beginFrame(LookdevFrame& frame) {
    const Resources& set = *resources_;
    const double sinceLast = takeFrameInterval();
    // Maps behind the hair are drawn again by refreshLightMap, once nothing changes: a camera
    // that moves on after a drag keeps them meanwhile.
    if (shadowsDirty_)
        lightMapsBehind_ = false;
    frame.keepLightMaps = lightMapsBehind_;
    frame.refine = lighting_.quality == 1;
    frame.sample = frame.refine ? sampleIndex_ : 0;
    // Behind the lines or a held picture the first sample is sliced too, which only the
    // stochastic hair allows.
    const bool behindLines = behindStandIn() && frame.refine;
    frame.stochastic = stochasticSample() || behindLines;

    // skipTiming and reducedFrame still describe the frame that took this long.
    if (sinceLast < frameGapMs)
        updateFrameTiming(sinceLast);
    noteSliceCost(lastFrameSliced_, sinceLast);
    adaptSliceSize(sliceSize_, lastFrameSliced_, sinceLast);

    const bool adaptive = lighting_.interactiveQuality == 0 && !frame.stochastic &&
                          (interacting || (changed_ && changedBefore_ && sinceLast < frameGapMs));
    changedBefore_ = changed_;
    changed_ = false;
    frame.hairReady = set.pointsTexture && set.hairIndexCount > 0 && set.hairPipeline;
    const bool firstHairFrame = frame.hairReady && !hairFrameDrawn_;
    hairFrameDrawn_ = hairFrameDrawn_ || frame.hairReady;
    float scale = 1.0f;
    if (firstHairFrame && reducedFirstFrame && !behindLines) {
        scale = firstFrameScale;
    } else if (adaptive) {
        if (!(adaptiveScale_ > 0.0f))
            adaptiveScale_ = estimateAdaptiveScale(averageFrameMs_, pointCount_, set.size);
        scale = adaptiveScale_;
    } else {
        adaptiveScale_ = 0.0f;
    }
    frameScale_ = scale;
    reducedFrame_ = scale < 0.999f;
    frame.frameSize = set.size;
    if (reducedFrame_) {
        const auto side = [scale](int pixels) {
            return std::max(1, int(std::floor(float(pixels) * scale + 0.5f)));
        };
        frame.frameSize = QSize(side(set.size.width()), side(set.size.height()));
    }

    setFrameLights(frame);
    frame.visibility = visibilityFrameWanted(frame);
    visibilityActive_ = frame.visibility ? 1 : 0;

    // Only the stochastic hair draws in one pass that slices keep exact: each part of the draw
    // rasterises as it would in the whole. A scene without hair (cards, a bare scalp) is sliced
    // in its bands alone: whole, each of its samples held the window 0.1 s on a CPU rasteriser.
    frame.sliced = refineSliceMs > 0.0 && frame.refine && (frame.sample > 0 || behindLines) &&
                   !reducedFrame_ && !frame.visibility && sampleIndex_ < accumulatedSampleCap &&
                   (frame.hairReady ? hairSliceable() : set.sceneKeepTarget != nullptr);
    sliceOpen_ = false;
    if (frame.sliced) {
        sliceSample_ = sampleIndex_;
        sliceNextCut_ = 0;
        sliceHair_ = frame.hairReady;
        // Another view, hair or size: what its intervals cost is measured anew.
        if (sliceHair_ &&
            (cutMsResets_ != accumulationResets_ || sliceFrameSize_ != frame.frameSize ||
             cutMs_.size() + 1 != set.hairCuts.size())) {
            sliceSize_ = newViewSliceSize(cutMs_, sliceSize_, refineSliceMs);
            cutMs_.assign(set.hairCuts.size() - 1, 0.0f);
            cutMsResets_ = accumulationResets_;
        }
        sliceFrameSize_ = frame.frameSize;
    }
    lastFrameSliced_ = false;
    // A slice's frame says nothing of the frame times the resolution follows.
    skipTiming_ = hairUploaded_ || shadowsDirty_ || frame.sliced;
}

int64_t LookdevRenderer::frameClockNs() {
    if (!frameTimer_.isValid())
        frameTimer_.start();
    return frameClock ? frameClock() : frameTimer_.nsecsElapsed();
}

void LookdevRenderer::setFrameLights(LookdevFrame& frame) const {
    const Resources& set = *resources_;
    frame.lights = activeLights(lighting_);
    for (size_t k = 0; k < frame.lights.size(); ++k)
        frame.shadowLights[k] = frame.lights[k].shadows;
    frame.anyCaster =
        std::any_of(set.surfaceRecords.begin(), set.surfaceRecords.end(), [](const auto& record) {
            return record->indexCount > 0 && record->surface && record->surface->castsShadows;
        });
    frame.skyDirection = skyDirectionOf(environmentSh_);
}

double LookdevRenderer::takeFrameInterval() {
    const int64_t now = frameClockNs();
    const double sinceLast = lastFrameNs_ < 0 ? frameGapMs : double(now - lastFrameNs_) / 1e6;
    lastFrameNs_ = now;
    return sinceLast;
}

bool LookdevRenderer::stochasticSample() const {
    return (lighting_.quality == 1 && sampleIndex_ > 0) ||
           qEnvironmentVariableIsSet("VELLORAN_APP_STOCHASTIC");
}

bool LookdevRenderer::linesMayStandIn() const {
    return linesWhileMoving && lighting_.interactiveQuality == 0 && !stochasticSample();
}

bool LookdevRenderer::leavesFrameToLines() const {
    // Hair the lines may stand in for, the frame after it came: only refine samples replace the
    // lines without a motion's end.
    const bool forHair = linesForHairChange_ && lighting_.quality == 1;
    return linesMayStandIn() && (interacting || forHair) && changed_;
}

bool LookdevRenderer::interactionLeftToLines() const { return linesMayStandIn() && interacting; }

bool LookdevRenderer::leaveToLines() {
    const bool leaves = leavesFrameToLines();
    linesForHairChange_ = false;
    if (!leaves)
        return false;
    standInLines();
    return true;
}

void LookdevRenderer::takeChangeForStandIn() {
    takeFrameInterval();
    changedBefore_ = true;
    changed_ = false;
    // The look-dev frame after the stand-in starts afresh; its interval timed the stand-in.
    sliceOpen_ = false;
    lastFrameSliced_ = false;
    skipTiming_ = true;
}

void LookdevRenderer::standInLines() {
    takeChangeForStandIn();
    reducedFrame_ = true;
    linesStoodIn_ = true;
    linesOnShow_ = true;
    pictureHeld_ = false;
    lookEdited_ = false;
}

bool LookdevRenderer::hairCutsWhole() const {
    const Resources& set = *resources_;
    const std::vector<uint32_t>& cuts = set.hairCuts;
    return cuts.size() > 2 && cuts.back() == uint32_t(set.hairIndexCount);
}

bool LookdevRenderer::hairSliceable() const {
    return resources_->sceneKeepTarget && hairCutsWhole();
}

bool LookdevRenderer::holdPictureForLook() {
    Resources& set = *resources_;
    // Only a mean of whole frames stands in: a reduced frame or the lines are no picture of it.
    if (!std::exchange(lookEdited_, false) || !changed_ || !linesWhileMoving ||
        !(refineSliceMs > 0.0) || lighting_.quality != 1 || linesOnShow_ || interacting ||
        hairUploaded_ || set.resultIndex < 1 || !hairSliceable())
        return false;
    takeChangeForStandIn();
    pictureHeld_ = true;
    set.resultIndex = set.accumIndex + 1;
    return true;
}

void LookdevRenderer::releaseHeldPicture() {
    // Another change (the camera, the hair) is no longer that picture.
    if (!pictureHeld_ || !changed_)
        return;
    pictureHeld_ = false;
    // Maps half drawn for another light are no shadows to read: this frame draws them whole.
    if (std::exchange(lookMapsBehind_, false)) {
        shadowsDirty_ = true;
        lightMapsBehind_ = false;
    }
}

void LookdevRenderer::noteSliceCost(bool lastSliced, double sinceLastMs) {
    if (lastSliced && sinceLastMs < frameGapMs)
        noteIntervalCosts(cutMs_, lastSliceFrom_, lastSliceTo_, sinceLastMs);
}

void LookdevRenderer::adaptSliceSize(int& size, bool lastSliced, double sinceLastMs) const {
    // Only a slice followed back to back by the next frame was timed whole.
    if (lastSliced && sinceLastMs < frameGapMs)
        size =
            nextSliceSize(size, sinceLastMs, refineSliceMs, int(resources_->hairCuts.size()) - 1);
}

bool LookdevRenderer::continueRefinement(QRhi* rhi, QRhiCommandBuffer* commands) {
    if (!rhi || !commands || refinementHeld)
        return false;
    drawCalls_ = 0;
    return continueSlice(rhi, commands) || continueLightMaps(rhi, commands);
}

bool LookdevRenderer::showsMeanAgain() {
    Resources& set = *resources_;
    if (changed_ || hairUploaded_ || lighting_.quality != 1 || sampleIndex_ < 1 ||
        set.resultIndex < 1)
        return false;
    const bool held = refinementHeld && refineSliceMs > 0.0;
    const bool converged = !isRefining() && !lightMapsBehind_ && !sliceOpen_ && !reducedFrame_;
    if (!held && !converged)
        return false;
    set.resultIndex = set.accumIndex + 1;
    lastFrameSliced_ = false;
    return true;
}

bool LookdevRenderer::continueSlice(QRhi* rhi, QRhiCommandBuffer* commands) {
    Resources& set = *resources_;
    const bool hairLeft = sliceNextCut_ + 1 < set.hairCuts.size() &&
                          set.hairCuts.back() == uint32_t(set.hairIndexCount);
    const bool bandsLeft = sceneBandNext_ < sliceFrameSize_.height();
    const bool current = sliceOpen_ && !changed_ && !hairUploaded_ && refineSliceMs > 0.0 &&
                         lighting_.quality == 1 && sampleIndex_ == sliceSample_ &&
                         set.sceneKeepTarget && (sliceHair_ ? hairLeft : bandsLeft) &&
                         !lightMapsDue(lastFrameNs_);
    if (!current) {
        sliceOpen_ = false;
        return false;
    }
    const double sinceLast = takeFrameInterval();
    noteSliceCost(lastFrameSliced_, sinceLast);
    adaptSliceSize(sliceSize_, lastFrameSliced_, sinceLast);
    // A band's frame says nothing of the size of the hair's slices.
    const bool band = sceneBandNext_ < sliceFrameSize_.height();
    lastFrameSliced_ = !band;
    skipTiming_ = true;

    LookdevFrame frame;
    frame.rhi = rhi;
    frame.commands = commands;
    frame.refine = true;
    frame.sample = sliceSample_;
    frame.stochastic = true;
    frame.sliced = true;
    frame.frameSize = sliceFrameSize_;
    commands->beginPass(set.sceneKeepTarget.get(), Qt::black, frameDepthClear);
    setViewportSize(frame.frameSize, passViewport);
    if (!band) {
        drawHairSlice(frame);
    } else {
        drawSceneBand(*commands, frame.frameSize);
        if (sceneBandNext_ >= frame.frameSize.height() && bandOverlays_) {
            bandOverlays_(commands);
            bandOverlays_ = nullptr;
        }
        if (!sliceHair_)
            sliceOpen_ = sceneBandNext_ < frame.frameSize.height();
    }
    commands->endPass();
    recordAccumulation(frame);
    return true;
}

void LookdevRenderer::drawSceneBand(QRhiCommandBuffer& commands, QSize size) {
    Resources& set = *resources_;
    const int rows = std::min(sceneBandRows_, size.height() - sceneBandNext_);
    const QRhiScissor band(0, sceneBandNext_, size.width(), rows);
    drawFullScreen(commands, set.backgroundPipeline.get(), set.backgroundBindings.get(),
                   passViewport, &band);
    drawCalls_ +=
        drawSurfaces(commands, set, set.surfacePipeline.get(), -1, false, passViewport, &band);
    sceneBandNext_ += rows;
}

void LookdevRenderer::drawHairSlice(LookdevFrame& frame) {
    Resources& set = *resources_;
    const std::vector<uint32_t>& cuts = set.hairCuts;
    const size_t from = sliceNextCut_;
    const size_t to = plannedSliceEnd(cutMs_, cuts.size() - 1, from, sliceSize_, refineSliceMs);
    drawCalls_ +=
        drawHairIndices(*frame.commands, set, set.hairPipeline.get(), set.hairBindings.get(),
                        passViewport, cuts[from], cuts[to] - cuts[from]);
    ++sliceCount_;
    lastSliceFrom_ = from;
    lastSliceTo_ = to;
    sliceNextCut_ = to;
    sliceOpen_ = to + 1 < cuts.size();
}

void LookdevRenderer::writeFrameBlocks(LookdevFrame& frame, const OrbitCamera& camera,
                                       const QMatrix4x4& viewProjection) {
    Resources& set = *resources_;
    const float flipY = set.flipY ? 1.0f : 0.0f;
    lookdev::Frame& block = frame.block;
    writeFrameShading(block, camera, frame.sample, frame.refine);
    // A first sample sliced behind the host's lines draws its hair stochastically as well.
    if (frame.stochastic && std::fmod(block.specTRT[3], 2.0f) < 1.0f)
        block.specTRT[3] += 1.0f;

    std::array<lookdev::ViewBlock, 11>& views = frame.views;
    lookdev::ViewBlock& cameraView = views[0];
    const Vec3f eye = camera.eye();
    const Vec3f forward = normalized(camera.target - eye);
    cameraView.viewProj = blockMatrix(viewProjection);
    cameraView.invViewProj = blockMatrix(viewProjection.inverted());
    cameraView.view = blockVec4(eye, 0.0f);
    const float halfFov = 0.5f * camera.fov * 3.1415927f / 180.0f;
    cameraView.pixel = {2.0f * std::tan(halfFov) / float(frame.frameSize.height()), 1.0f,
                        hairMaterial_.widthScale, 0.0f};
    cameraView.axis = blockVec4(forward, dot(forward, eye));
    cameraView.dom = {0.01f * hairRadius(hairBounds_, sceneBounds_), 0.0f, 64.0f, flipY};

    const auto lightDirection = [&](size_t k) {
        return k < frame.lights.size() ? frame.lights[k].direction : Vec3f{0, 1, 0};
    };
    // Kept maps are read through the views they were drawn with.
    const auto mapBounds = [&](size_t map) -> const SceneBounds& {
        return frame.keepLightMaps ? lightMapBounds_[map] : hairBounds_;
    };
    for (size_t k = 0; k < 3; ++k) {
        writeLightView(views[1 + k], lightDirection(k), int(1 + k), lightMapSize, mapBounds(k),
                       frame.rhi);
        writeLightView(views[7 + k], lightDirection(k), int(7 + k), shadowMapSize, surfaceBounds_,
                       frame.rhi);
    }
    writeLightView(views[4], frame.skyDirection, 4, skyMapSize, mapBounds(3), frame.rhi);
    views[5] = cameraView;
    views[5].pixel[3] = 5.0f;
    views[6] = cameraView;
    views[6].pixel[3] = 6.0f;
    views[10] = cameraView;
    views[10].pixel[3] = 10.0f;
    views[10].dom[1] = float(pointCount_);

    for (size_t j = 0; j < 4; ++j) {
        block.domViewProj[j] = views[1 + j].viewProj;
        block.domAxis[j] = views[1 + j].axis;
    }
    block.domViewProj[4] = cameraView.viewProj;
    block.domAxis[4] = cameraView.axis;
    const float lightSpacing = views[1].dom[0];
    block.domParams = {lightSpacing, hairMaterial_.shadowDensity, 0.5f * lightSpacing,
                       cameraView.dom[0]};
    block.domParams2 = {views[1].pixel[0], flipY, lighting_.ambientOcclusion ? 1.0f : 0.0f,
                        1.0f / float(lightMapSize)};
    block.shadowParams = {views[7].pixel[0], 1.5f * std::max(0.0f, lighting_.shadowSoftness),
                          float(shadowMapSize), frame.anyCaster ? 1.0f : 0.0f};
    for (size_t k = 0; k < 3; ++k) {
        block.shadowViewProj[k] = views[7 + k].viewProj;
        block.shadowAxis[k] = views[7 + k].axis;
    }
    if (frame.visibility)
        writeVisibilityBlocks(frame, camera, viewProjection);

    uploadBlock(frame, set.frameBuffer.get(), block);
    for (size_t i = 0; i < views.size(); ++i)
        uploadBlock(frame, set.viewBuffers[i].get(), views[i]);
    const lookdev::Blit accumBlit{{1.0f / float(frame.sample + 1), 0.0f, 0.0f, flipY}};
    uploadBlock(frame, set.accumBlitBuffer.get(), accumBlit);
    uploadBlock(frame, set.blitBuffer.get(), toneBlock());
}

lookdev::Blit LookdevRenderer::toneBlock() const {
    const float toneMap = lighting_.toneMap == 0 ? 0.0f : lighting_.toneMap == 1 ? 1.0f : 2.0f;
    return {{std::exp2(lighting_.exposure), toneMap, reducedFrame_ ? frameScale_ : 0.0f,
             resources_->flipY ? 1.0f : 0.0f}};
}

bool LookdevRenderer::retone(QRhi* rhi, QRhiCommandBuffer* commands) {
    Resources& set = *resources_;
    if (!std::exchange(retoneDue_, false) || !set.blitBuffer)
        return false;
    QRhiResourceUpdateBatch* batch = rhi->nextResourceUpdateBatch();
    const lookdev::Blit block = toneBlock();
    batch->updateDynamicBuffer(set.blitBuffer.get(), 0, quint32(sizeof(block)), &block);
    commands->resourceUpdate(batch);
    return !changed_ && !hairUploaded_ && !shadowsDirty_ && !behindStandIn() &&
           set.resultIndex >= 0;
}

void LookdevRenderer::recordDeepOpacityMap(LookdevFrame& frame, size_t map, bool draw) {
    Resources& set = *resources_;
    DeepOpacityTarget& target = set.domTargets[map];
    const QSize size(target.size, target.size);
    beginFramePass(frame, target.depthTarget.get(), Qt::black);
    setViewportSize(size, passViewport);
    if (draw)
        drawCalls_ += drawHairStrips(*frame.commands, set, set.hairDepthPipeline.get(),
                                     set.hairDepthBindings[map].get(), passViewport);
    frame.commands->endPass();
    beginFramePass(frame, target.layersTarget.get(), transparentClear);
    setViewportSize(size, passViewport);
    if (draw)
        drawCalls_ += drawHairStrips(*frame.commands, set, set.hairDomPipeline.get(),
                                     set.hairDomBindings[map].get(), passViewport);
    frame.commands->endPass();
    if (map < lightMapBounds_.size())
        lightMapBounds_[map] = hairBounds_;
}

bool LookdevRenderer::lightMapLit(const LookdevFrame& frame, size_t map) const {
    return map < 3 ? frame.shadowLights[map] : lighting_.ambientOcclusion;
}

void LookdevRenderer::recordDeepOpacityMaps(LookdevFrame& frame) {
    Resources& set = *resources_;
    for (size_t j = 0; j < set.domTargets.size(); ++j) {
        bool draw = frame.hairReady;
        if (j == 4) {
            // The camera map: stochastic frames resolve thin hair by sampling instead.
            if (frame.stochastic || frame.visibility)
                break;
            // The same camera: the interaction's resolution may differ, which the map shows
            // nearly alike.
            const bool sameView = cameraMapView_ && *cameraMapView_ == frame.views[0].viewProj;
            if (frame.keepLightMaps && sameView)
                break;
            if (draw)
                cameraMapView_ = frame.views[0].viewProj;
            else
                cameraMapView_.reset();
        } else {
            if (!shadowsDirty_)
                continue;
            draw = draw && lightMapLit(frame, j) && !frame.visibility;
        }
        recordDeepOpacityMap(frame, j, draw);
    }
}

void LookdevRenderer::recordShadowMaps(LookdevFrame& frame) {
    const Resources& set = *resources_;
    if (!shadowsDirty_)
        return;
    for (size_t k = 0; k < set.shadowTargets.size(); ++k)
        recordShadowMap(frame, k);
    shadowsDirty_ = false;
    shadowMapsBehind_ = false;
    lightMapsHaveHair_ = frame.hairReady;
}

void LookdevRenderer::recordShadowMap(LookdevFrame& frame, size_t k) {
    Resources& set = *resources_;
    beginFramePass(frame, set.shadowTargets[k].target.get(), Qt::black);
    setViewportSize(QSize(shadowMapSize, shadowMapSize), passViewport);
    if (frame.shadowLights[k] && frame.anyCaster)
        drawCalls_ += drawSurfaces(*frame.commands, set, set.surfaceDepthPipeline.get(), int(7 + k),
                                   true, passViewport);
    frame.commands->endPass();
}

void LookdevRenderer::recordSubsurface(LookdevFrame& frame) {
    Resources& set = *resources_;
    if (!screenSssSurface() || sssKernel_.empty())
        return;
    const size_t taps = std::min<size_t>(32, sssKernel_.size());
    const float flipY = set.flipY ? 1.0f : 0.0f;
    for (size_t k = 0; k < 2; ++k) {
        lookdev::Sss sss{};
        sss.sssParams = {float(1 - k), float(k), frame.views[0].pixel[0],
                         frame.stochastic ? float(frame.sample) : -1.0f};
        sss.sssParams2 = {float(taps), 0.0f, float(frame.frameSize.width()),
                          float(frame.frameSize.height())};
        std::copy_n(sssKernel_.begin(), taps, sss.sssKernel.begin());
        uploadBlock(frame, set.sssBuffers[k].get(), sss);
    }
    uploadBlock(frame, set.sssBlitBuffer.get(), lookdev::Blit{{0.0f, 0.0f, 0.0f, flipY}});

    beginFramePass(frame, set.sssTarget.get(), transparentClear);
    setViewportSize(frame.frameSize, passViewport);
    drawCalls_ +=
        drawSurfaces(*frame.commands, set, set.sssPipeline.get(), -1, false, passViewport);
    frame.commands->endPass();
    for (size_t k = 0; k < 2; ++k) {
        beginFramePass(frame, set.sssBlurTargets[k].get(), transparentClear);
        setViewportSize(frame.frameSize, passViewport);
        drawFullScreen(*frame.commands, set.sssBlurPipeline.get(), set.sssBlurBindings[k].get(),
                       passViewport);
        frame.commands->endPass();
    }
}

void LookdevRenderer::recordPointShading(LookdevFrame& frame) {
    Resources& set = *resources_;
    if (!frame.hairReady || frame.visibility || frame.stochastic || !pointShading_ ||
        !set.pointShadePipeline || !set.pointShadeTarget)
        return;
    beginFramePass(frame, set.pointShadeTarget.get(), Qt::black);
    setViewportSize(set.pointShadeTexture->pixelSize(), passViewport);
    drawFullScreen(*frame.commands, set.pointShadePipeline.get(), set.pointShadeBindings.get(),
                   passViewport);
    frame.commands->endPass();
    frame.pointShaded = true;
}

void LookdevRenderer::recordScenePass(LookdevFrame& frame,
                                      const std::function<void(QRhiCommandBuffer*)>& drawOverlays) {
    Resources& set = *resources_;
    QRhiCommandBuffer& commands = *frame.commands;
    beginFramePass(frame, set.sceneTarget.get(), Qt::black);
    setViewportSize(frame.frameSize, passViewport);
    // On llvmpipe at 1440 x 900 the background and the skin alone took 60-76 ms on 6 busy
    // threads: a sliced sample shades them a band a frame.
    const int height = frame.frameSize.height();
    sceneBandRows_ = frame.sliced ? sceneBandRows(frame.frameSize.width(), height) : height;
    sceneBandNext_ = 0;
    bandOverlays_ = nullptr;
    drawSceneBand(commands, frame.frameSize);
    if (sceneBandNext_ < height)
        bandOverlays_ = drawOverlays;
    else if (drawOverlays)
        drawOverlays(&commands);
    if (frame.sliced && !frame.hairReady)
        sliceOpen_ = sceneBandNext_ < height;
    if (!frame.visibility && frame.hairReady) {
        if (frame.sliced) {
            // The hair comes in the slices that follow: this frame has passes enough of its own.
            sliceOpen_ = true;
        } else if (frame.stochastic) {
            drawCalls_ += drawHairStrips(commands, set, set.hairPipeline.get(),
                                         set.hairBindings.get(), passViewport);
        } else {
            // Opaque ribbons first with depth, then the thin ones over them. Where no hair can
            // be opaque the first pass would discard every fragment: on a CPU rasteriser that
            // costs as much as the thin pass itself (100k strands, 640 x 360, 4 samples).
            const bool opaque = mayDrawOpaqueHair(frame.views[0], set.widestHair, hairBounds_);
            const bool shaded = frame.pointShaded;
            if (opaque)
                drawCalls_ += drawHairStrips(
                    commands, set, shaded ? set.gouraudPipeline.get() : set.hairPipeline.get(),
                    shaded ? set.gouraudBindings.get() : set.hairBindingsView5.get(), passViewport);
            drawCalls_ += drawHairStrips(
                commands, set, shaded ? set.gouraudOverPipeline.get() : set.hairOverPipeline.get(),
                shaded ? set.gouraudBindingsView6.get() : set.hairBindingsView6.get(),
                passViewport);
        }
    }
    commands.endPass();
}

void LookdevRenderer::recordAccumulation(LookdevFrame& frame) {
    Resources& set = *resources_;
    // Every branch but an open slice's puts an image of the current scene on show.
    linesOnShow_ = linesOnShow_ && sliceOpen_;
    pictureHeld_ = pictureHeld_ && sliceOpen_;
    if (!frame.refine || reducedFrame_) {
        set.resultIndex = 0;
        return;
    }
    // Until the sample's last slice the last mean stays on show.
    if (sliceOpen_) {
        set.resultIndex = set.accumIndex + 1;
        return;
    }
    // A converged mean stays as it is: another sample would only be the same sample again.
    if (sampleIndex_ >= accumulatedSampleCap) {
        set.resultIndex = set.accumIndex + 1;
        return;
    }
    const int32_t i = 1 - set.accumIndex;
    beginFramePass(frame, set.accumTargets[size_t(i)].get(), Qt::black);
    setViewportSize(frame.frameSize, passViewport);
    drawFullScreen(*frame.commands, set.accumulatePipeline.get(),
                   set.accumBindings[size_t(i)].get(), passViewport);
    frame.commands->endPass();
    set.accumIndex = i;
    sampleIndex_ = std::min(sampleIndex_ + 1, accumulatedSampleCap);
    set.resultIndex = i + 1;
}

void LookdevRenderer::drawResult(QRhiCommandBuffer* commands, const QRhiViewport& viewport) {
    const Resources& set = *resources_;
    if (!commands || !set.tonemapPipeline || set.resultIndex < 0 ||
        !set.tonemapBindings[size_t(set.resultIndex)])
        return;
    drawFullScreen(*commands, set.tonemapPipeline.get(),
                   set.tonemapBindings[size_t(set.resultIndex)].get(), viewport);
}

} // namespace velloran::app
