#include "app/viewport/GroomRenderer.h"

#include "app/render/OrbitCamera.h"
#include "app/render/buildPipelineSet.h"
#include "app/viewport/GpuPreviewHook.h"
#include "app/viewport/StagedStrandUpload.h"
#include "app/viewport/StrandDraw.h"
#include "app/viewport/ViewportUniforms.h"
#include "display/focalPixels.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velloran::app {
namespace {

// The one layer renderFrame leaves unprepared while look-dev is active, and prepares after all
// when look-dev drew nothing.
constexpr uint32_t strandsLayer = 1;

// The strand layers hold the strands the look-dev image already shows (in whichever layer the
// colour mode or a stroke put them): drawn into its pass too, they would meet the look-dev hair
// at its own depth, and each rasteriser would pick another winner.
bool showsTheStrands(uint32_t layer) { return displayLayerTable[layer].group == 0; }

} // namespace

void GroomRenderer::render(QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target,
                           const OrbitCamera& camera, bool maySliceLines) {
    const StrandCoverage asked = strandCoverage();
    for (const auto& item : items_)
        if (item->staged)
            item->staged->mayLand = item->staged->fill->state() != StagedBufferFill::State::Running;
    // Cleared here so that takeStandInCoverage answers for this frame alone.
    standInBegun_ = false;
    if (const StagedStrandUpload* staged = standingIn(); staged && !staged->mayLand)
        setStrandCoverage(staged->standInCoverage);
    renderFrame(rhi, commands, target, camera, maySliceLines);
    drawnCoverage_ = strandCoverage();
    setStrandCoverage(asked);
}

StrandCoverage GroomRenderer::strandCoverage() const {
    return {widthCoverage, widthScale, densityFraction};
}

void GroomRenderer::setStrandCoverage(const StrandCoverage& coverage) {
    widthCoverage = coverage.widthCoverage;
    widthScale = coverage.widthScale;
    densityFraction = coverage.densityFraction;
}

StagedStrandUpload* GroomRenderer::standingIn() const {
    for (const auto& item : items_)
        if (item->visible && item->staged && item->staged->standIn)
            return item->staged.get();
    return nullptr;
}

bool GroomRenderer::takeStandInCoverage(QRhiResourceUpdateBatch* batch, const FrameInputs& frame) {
    if (!std::exchange(standInBegun_, false))
        return false;
    const StagedStrandUpload* staged = standingIn();
    if (!staged)
        return false;
    setStrandCoverage(staged->standInCoverage);
    // Prepared after the coverage is switched, as fillUniforms copies width scale and density into
    // the buffer at once.
    prepareItem(batch, *staged->standIn, frame, false);
    return true;
}

void GroomRenderer::renderFrame(QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target,
                                const OrbitCamera& camera, bool maySliceLines) {
    // rhi_ still names the last frame's device here. It is replaced further down, before
    // prepareItem uploads through it.
    if (rhi != rhi_)
        meetDevice(rhi);
    createPipelines(rhi, target->renderPassDescriptor(), target->sampleCount(), pipelines_);
    // No layer is replaced until prepareStrands picks one. With null, lodSegments counts 0 and
    // continueLinesSlice has nothing to go on with.
    strandDraw_->replacedItem = nullptr;
    rhi_ = rhi;
    groomInLastFrame_ = layersToShow(false);
    landPropColors();

    FrameInputs frame = frameInputs(rhi, target, camera);
    // Compared with the count after the uploads to tell whether this frame replaced strands.
    const uint64_t strandUploadsBefore = strandUploads_;
    // Kept as a member because thinsStrands and prepareStrands read it too.
    maySliceLines_ = maySliceLines;
    // Where the lines stand in, the strands' first frame leaves look-dev's own preparation to a
    // step of its own: together they held the window twice as long. A frame asked for before
    // that step (a motion's end) leaves it there too.
    wholeStrandsDue_ = false;
    lookdevReadyBehindLines_ = false;
    // The strands' first frame raises this, and its own old value holds it up through later frames
    // until prepareLookdev clears it.
    lookdevPrepareDue_ = lookdevEnabled_ && lookdev_.linesWhileMoving &&
                         (!strandsDrawn_ || lookdevPrepareDue_) && movingStrandShare < 1.0f &&
                         layersToShow(true);
    frame.lookdevActive = !lookdevPrepareDue_ && prepareLookdevPass(rhi, commands, target);
    if (frame.lookdevActive)
        frame.lookdevMatrix = lookdev_.jitter(frame.size) * frame.viewProjection;

    // The look-dev renderer draws the strands, the scalp and the props from its own data.
    QRhiResourceUpdateBatch* batch = rhi->nextResourceUpdateBatch();
    const bool lookdev = frame.lookdevActive;
    prepareItem(batch, *scalpItem_, frame, !showScalp_ || lookdev);
    for (auto& prop : propItems_)
        prepareItem(batch, *prop, frame, lookdev);
    for (uint32_t i = 0; i < displayLayerCount; ++i)
        prepareItem(batch, *items_[i], frame, lookdev && i == strandsLayer);
    prepareItem(batch, *guideDotsItem_, frame, false);
    prepareItem(batch, *overlayItem_, frame, false);
    standInStarted_ = takeStandInCoverage(batch, frame);

    runGpuPreview(rhi, commands, lookdev);

    lookdevDrew_ = false;
    if (lookdev) {
        // Look-dev records passes of its own, and RHI takes resource updates only outside a pass,
        // so the batch goes first. It belongs to the command buffer from then on, hence the null.
        commands->resourceUpdate(batch);
        batch = nullptr;
        lookdevDrew_ = renderLookdevFrame(rhi, commands, target, camera, frame);
    }

    const QRhiViewport fullView(0, 0, float(frame.size.width()), float(frame.size.height()));
    if (lookdevDrew_) {
        // The look-dev picture replaces any lines frame still open, so none of its remaining steps
        // may be drawn over it.
        linesSlices_.open = false;
        commands->beginPass(target, Qt::black, {1.0f, 0});
        viewport_ = fullView;
        lookdev_.drawResult(commands, viewport_);
        drawOverlays(commands);
        commands->endPass();
        return;
    }
    if (lookdev) {
        // It prepared but drew nothing: the plain frame needs what it skipped.
        batch = rhi->nextResourceUpdateBatch();
        FrameInputs plain = frame;
        // With this off, prepareItem fills only the plain uniforms. The items not repeated below
        // got theirs on the first round, which fills them in look-dev frames too.
        plain.lookdevActive = false;
        prepareItem(batch, *items_[strandsLayer], plain, false);
        prepareItem(batch, *scalpItem_, plain, !showScalp_);
        for (auto& prop : propItems_)
            prepareItem(batch, *prop, plain, false);
        // The preview was run before the strands layer was uploaded here, so a run still pending
        // has to ask for a further frame.
        gpuPreviewPending_ = gpuPreviewPending_ || (gpuPreview_ && gpuPreview_->hasPendingRun());
        // The first call has used up the flag, so its answer is kept by the or.
        standInStarted_ = takeStandInCoverage(batch, plain) || standInStarted_;
    }
    // Needs the items' buffers in place, and sets the replaced item and the thinned flag that the
    // planning below depends on.
    prepareStrands(rhi, batch, camera, frame);
    // Has to be read before strandsDrawn_ is raised: a first frame thinned without motion owes one
    // whole frame after it.
    wholeStrandsDue_ = strandDraw_->thinned && !strandsDrawn_ && !inMotion;
    const bool firstStrands = !strandsDrawn_;
    strandsDrawn_ = strandsDrawn_ || layersToShow(true);
    // A stroke's dabs land as partial uploads, one after another: those frames stay whole. A
    // stand-in's first frame draws the same strands, but after a release, whole, it held the
    // window 460 ms of a CPU rasteriser's drawing at a million strands.
    const bool strandsReplaced =
        (strandUploads_ != strandUploadsBefore && !lastUploadPartial_) || standInStarted_;
    // Equals the total when the frame is drawn whole, and 0 when it is drawn in steps. With 0 of
    // 100,000 segments the pass below only clears and carries the uploads, and continueLinesSlice
    // draws the rest.
    uint64_t firstStepEnd =
        planLinesSlices(maySliceLines, strandsReplaced, firstStrands, frame.size);
    // Drawn whole after all: its strands wait for their list here.
    if (strandDraw_->culling && !strandDraw_->thinned && !linesSlices_.open) {
        // Waits for the cull's thread, then puts the list into the batch that the pass below takes
        // along.
        landAsideCull(rhi, batch, true);
        // Culling shortens the list, so the end is counted again. Had 200,000 planned segments
        // become 130,000, an end of 200,000 would not equal the total that drawLines compares it
        // with, and the overlays would be left out.
        firstStepEnd = linesSlices_.total = lodSegments(true);
    }
    const QColor clear =
        QColor::fromRgbF(background.redF(), background.greenF(), background.blueF(), 1.0);
    commands->beginPass(target, clear, {1.0f, 0}, batch);
    viewport_ = fullView;
    drawLines(commands, 0, firstStepEnd);
    commands->endPass();
}

GroomRenderer::FrameInputs GroomRenderer::frameInputs(QRhi* rhi, QRhiRenderTarget* target,
                                                      const OrbitCamera& camera) const {
    FrameInputs frame;
    frame.size = target->pixelSize();
    const float aspect =
        frame.size.height() < 1 ? 1.0f : float(frame.size.width()) / float(frame.size.height());
    frame.viewProjection = camera.projection(aspect, rhi->clipSpaceCorrMatrix()) * camera.view();
    frame.lookdevMatrix = frame.viewProjection;
    frame.eye = camera.eye();
    // The field of view is in degrees: 90 gives 1 / tan(45°) = 1, and 60 gives about 1.73. An
    // empty target counts as one pixel high.
    frame.focalPixels = focalPixels(1.0f / std::tan(camera.fov * 0.5f * 3.1415927f / 180.0f),
                                    float(std::max(frame.size.height(), 1)));
    return frame;
}

// The target's render pass and sample count are read only after prepare succeeded. Call this
// before preparing items, since new look-dev pipelines drop the bindings of every item.
bool GroomRenderer::prepareLookdevPass(QRhi* rhi, QRhiCommandBuffer* commands,
                                       QRhiRenderTarget* target) {
    if (!lookdevEnabled_ || !LookdevRenderer::isSupported(rhi) ||
        !lookdev_.prepare(rhi, commands, target))
        return false;
    createPipelines(rhi, lookdev_.targetRenderPass(), lookdev_.targetSampleCount(),
                    lookdevPipelines_);
    return true;
}

// Overlay kinds are left out too, because drawOverlays puts them over the finished picture.
bool GroomRenderer::lookdevPassDraws(uint32_t layer) const {
    const DrawItem& item = *items_[layer];
    return !showsTheStrands(layer) && item.visible && !isOverlayKind(item.kind);
}

bool GroomRenderer::renderLookdevFrame(QRhi* rhi, QRhiCommandBuffer* commands,
                                       QRhiRenderTarget* target, const OrbitCamera& camera,
                                       const FrameInputs& frame) {
    return lookdev_.render(rhi, commands, target, camera, frame.lookdevMatrix,
                           [this](QRhiCommandBuffer* pass) {
                               // drawItem takes its viewport from this member. renderFrame sets it
                               // back to the full view before drawing to the target.
                               viewport_ = lookdev_.passViewport;
                               for (uint32_t i = 0; i < displayLayerCount; ++i)
                                   if (lookdevPassDraws(i))
                                       drawItem(pass, *items_[i], lookdevPipelines_, true);
                           });
}

void GroomRenderer::prepareLookdev(QRhi* rhi, QRhiCommandBuffer* commands,
                                   QRhiRenderTarget* target) {
    // Cleared whether or not the preparation works, so a failure does not keep needsAnotherFrame
    // true.
    lookdevPrepareDue_ = false;
    const bool prepared = rhi == rhi_ && prepareLookdevPass(rhi, commands, target);
    // Thinned lines on show still want their whole frame, and a preview's run one of its own; a
    // look-dev frame that would show its own picture goes to the paint that shows it.
    lookdevReadyBehindLines_ =
        prepared && !wholeStrandsDue_ && !gpuPreviewPending_ && lookdev_.leavesFrameToLines();
}

// Advances look-dev outside renderFrame while lines are on show. NeedsFrame means it could not go
// on this way, and ImageReady that a new picture was drawn and is not held back.
GroomRenderer::BehindLines GroomRenderer::advanceLookdevBehindLines(QRhi* rhi,
                                                                    QRhiCommandBuffer* commands,
                                                                    QRhiRenderTarget* target,
                                                                    const OrbitCamera& camera) {
    const bool behindStandIn = lookdevBehindStandIn();
    lookdevReadyBehindLines_ = false;
    if (rhi != rhi_ || !behindStandIn || !prepareLookdevPass(rhi, commands, target))
        return BehindLines::NeedsFrame;
    FrameInputs frame = frameInputs(rhi, target, camera);
    frame.lookdevActive = true;
    frame.lookdevMatrix = lookdev_.jitter(frame.size) * frame.viewProjection;
    // The layers its pass draws, with the coming sample's jitter.
    QRhiResourceUpdateBatch* batch = rhi->nextResourceUpdateBatch();
    for (uint32_t i = 0; i < displayLayerCount; ++i)
        prepareItem(batch, *items_[i], frame, showsTheStrands(i));
    commands->resourceUpdate(batch);
    // A held picture is shown by every frame until the new one replaces it.
    if (renderLookdevFrame(rhi, commands, target, camera, frame) && !lookdev_.pictureHeld())
        return BehindLines::ImageReady;
    return lookdev_.waitedBehindLines() ? BehindLines::Waiting : BehindLines::Advanced;
}

bool GroomRenderer::needsAnotherFrame() const {
    return (lookdevDrew_ && lookdev_.isRefining()) || gpuPreviewPending_ || wholeStrandsDue_ ||
           lookdevPrepareDue_;
}

// Stricter than needsAnotherFrame: a lines frame open between steps is not whole, yet asks for no
// new frame, as continueLinesSlice finishes it.
bool GroomRenderer::pictureWhole() const {
    if (gpuPreviewPending_ || lookdevPrepareDue_ || lookdevReadyBehindLines_)
        return false;
    // Look-dev draws the props from their maps itself: their lines colours are of no concern.
    if (lookdevDrew_)
        return !lookdev_.reducedFrame() && !lookdev_.pictureHeld();
    const bool standIn = lookdevEnabled_ && (lookdev_.linesStoodIn() || lookdev_.linesOnShow() ||
                                             lookdev_.pictureHeld());
    return !standIn && !linesSlices_.open && !wholeStrandsDue_ && !stagedUploadDue() &&
           !propColorsDue();
}

void GroomRenderer::createPipelines(QRhi* rhi, QRhiRenderPassDescriptor* pass, int sampleCount,
                                    PipelineSet& set) {
    if (!buildPipelineSet(rhi, pass, sampleCount, set))
        return;
    // Made again at the items' next upload and the next level-of-detail frame.
    strandDraw_->release();
    // The set holds pipeline pointers, which mean nothing after a rebuild. Emptied, it makes
    // translucentPipelineFresh count the next translucent draw as a first one.
    translucentDrawn_.clear();
    const auto dropBindings = [](DrawItem& item) {
        // Both bindings go, whichever set was rebuilt. Until they are made again drawItem passes
        // over the item.
        item.bindings.reset();
        item.lookdevBindings.reset();
    };
    for (auto& item : items_)
        dropBindings(*item);
    for (DrawItem* item : {scalpItem_.get(), guideDotsItem_.get(), overlayItem_.get()})
        dropBindings(*item);
    for (auto& item : propItems_)
        dropBindings(*item);
}

void GroomRenderer::prepareItem(QRhiResourceUpdateBatch* batch, DrawItem& item,
                                const FrameInputs& frame, bool skipped) {
    // Reset ahead of the early return, so a skipped item does not keep the last frame's answer.
    item.uploadedThisFrame = false;
    // A layer standing in for another is drawn hidden: it needs its uniforms.
    if ((!item.visible && !drawsLayer(item)) || skipped)
        return;
    uploadGeometry(rhi_, batch, item);
    // Filled in look-dev frames as well: the overlays use the plain pipelines, and so does the
    // frame drawn when look-dev yields nothing.
    fillUniforms(batch, item.uniforms.get(), frame.viewProjection, item, frame, false);
    if (frame.lookdevActive)
        fillUniforms(batch, item.lookdevUniforms.get(), frame.lookdevMatrix, item, frame, true);
}

void GroomRenderer::fillUniforms(QRhiResourceUpdateBatch* batch, QRhiBuffer* buffer,
                                 const QMatrix4x4& matrix, const DrawItem& item,
                                 const FrameInputs& frame, bool lookdevPass, float lodScale,
                                 float selector, float density) const {
    if (!buffer)
        return;
    const float s = hairLook_.specular;
    const float rough = 1.0f - hairLook_.roughness;
    const int samples = (lookdevPass ? lookdevPipelines_ : pipelines_).sampleCount;
    ViewportUniforms block;
    std::copy_n(matrix.constData(), 16, block.mvp.begin());
    block.color = item.color;
    // The last value falls with the square of smoothness: roughness 0 gives 4 + 120 = 124, 0.5
    // gives 4 + 30 = 34, and 1 gives 4.
    block.highlight = {s * 0.93f, s * 0.87f, s * 0.8f, 4.0f + 120.0f * rough * rough};
    block.camera = {frame.eye.x, frame.eye.y, frame.eye.z, 1.0f};
    block.light = light_;
    // Width and height are kept at 1 or more. A focal length of 0 stands for coverage switched
    // off.
    block.viewport = {float(std::max(frame.size.width(), 1)),
                      float(std::max(frame.size.height(), 1)),
                      widthCoverage ? frame.focalPixels : 0.0f, widthScale};
    // A negative density means the member's fraction. The clump lines pass 1 to be drawn at full
    // density whatever that fraction is.
    block.lines = {density < 0.0f ? densityFraction : density, float(std::max(samples, 1)),
                   lodScale, selector};
    batch->updateDynamicBuffer(buffer, 0, int(sizeof(block)), &block);
}

// Draws nothing, without an error, when a pipeline, buffer or binding is missing or the index list
// is empty. Thinned takes both the list and its count from the motion copy.
void GroomRenderer::drawItem(QRhiCommandBuffer* commands, const DrawItem& item,
                             const PipelineSet& set, bool lookdevPass, bool thinned) const {
    QRhiGraphicsPipeline* pipeline = set.pipeline(item.kind);
    QRhiShaderResourceBindings* bindings =
        lookdevPass ? item.lookdevBindings.get() : item.bindings.get();
    QRhiBuffer* indices = thinned ? item.motionIndices.get() : item.indices.get();
    const uint32_t indexCount = thinned ? item.motionIndexCount : item.indexCount;
    if (!pipeline || !item.positions || !indices || indexCount == 0 || !bindings)
        return;
    commands->setGraphicsPipeline(pipeline);
    commands->setViewport(viewport_);
    commands->setShaderResources(bindings);
    // Comes after the pipeline is set, as RHI requires for vertex input.
    if (setVertexInputs(commands, item, indices))
        commands->drawIndexed(indexCount);
}

bool GroomRenderer::setVertexInputs(QRhiCommandBuffer* commands, const DrawItem& item,
                                    QRhiBuffer* indexBuffer) const {
    // A buffer's place in this vector becomes its binding number, so the order in each case must
    // match the vertex layout of that kind's pipeline. ColoredStrands, for example, binds
    // positions at 0, colours at 1 and texture coordinates at 2.
    std::vector<QRhiBuffer*> buffers{item.positions.get()};
    switch (item.kind) {
    case DrawKind::LitLines:
        buffers.insert(buffers.end(),
                       {item.normals.get(), item.tangents.get(), item.texCoords.get()});
        break;
    case DrawKind::ColoredLines:
    case DrawKind::OverlayColoredLines:
    case DrawKind::ColoredMesh:
        buffers.push_back(item.colors.get());
        break;
    case DrawKind::Strands:
        buffers.push_back(item.texCoords.get());
        break;
    case DrawKind::ColoredStrands:
        buffers.insert(buffers.end(), {item.colors.get(), item.texCoords.get()});
        break;
    case DrawKind::Surface:
        buffers.push_back(item.normals.get());
        break;
    case DrawKind::Dots:
        buffers.insert(buffers.end(), {item.offsets.get(), item.colors.get()});
        break;
    case DrawKind::Lines:
    case DrawKind::OverlayLines:
    case DrawKind::Mesh:
        break;
    }
    // The level of detail passes its own index list over the item's vertices; null falls back to
    // the item's list.
    QRhiBuffer* indices = indexBuffer ? indexBuffer : item.indices.get();
    // One missing buffer refuses the whole draw, and callers must then issue no draw call.
    if (!indices || std::find(buffers.begin(), buffers.end(), nullptr) != buffers.end())
        return false;
    std::vector<QRhiCommandBuffer::VertexInput> inputs;
    for (QRhiBuffer* buffer : buffers)
        inputs.emplace_back(buffer, 0);
    commands->setVertexInput(0, int(inputs.size()), inputs.data(), indices, 0,
                             QRhiCommandBuffer::IndexUInt32);
    return true;
}

} // namespace velloran::app
