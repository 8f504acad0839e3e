#include "app/viewport/GroomRenderer.h"

#include "app/render/OrbitCamera.h"
#include "app/viewport/GpuPreviewHook.h"
#include "app/viewport/MappedBufferWrite.h"
#include "app/viewport/StagedStrandUpload.h"
#include "app/viewport/StrandDraw.h"
#include "app/viewport/ViewportUniforms.h"
#include "app/viewport/motionStrandShare.h"
#include "display/DisplayGeometry.h"
#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "display/lodLevels.h"
#include "display/motionCurvePairs.h"
#include "display/motionStrandSegments.h"
#include "display/removeHiddenSegments.h"
#include "display/strandLodView.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace velloran::app {
namespace {

// A quarter of the guides keeps the groom's outline in motion. Fewer segments than the floor
// cost a CPU rasteriser about a millisecond: they are drawn whole.
constexpr float guideMotionShare = 0.25f;
constexpr uint64_t thinnedGuideSegmentsFloor = 4096;

constexpr int thinRange = lodThinRange; // range and opaque slot of the thin segments
constexpr int translucentThinSlot = thinRange + 1;

bool isStrandKind(DrawKind kind) {
    return kind == DrawKind::LitLines || kind == DrawKind::Strands ||
           kind == DrawKind::ColoredStrands;
}

// The index range a uniform slot draws: the opaque pass takes only the thin segments that may
// keep a fragment opaque (it would discard every fragment of the others), the translucent pass
// all of them. A moving view draws every thin one once, in the opaque pass.
std::pair<uint64_t, uint64_t> rangeOfSlot(const StrandDraw& draw, int slot) {
    const int range = slot == thinRange ? (draw.thinned ? lodThinRange : lodOpaqueThinRange)
                      : slot == translucentThinSlot ? lodThinRange
                                                    : slot;
    const LodRangeOffsets& offsets = draw.thinned ? draw.motionRangeOffsets : draw.rangeOffsets;
    return {offsets[range], offsets[range + 1]};
}

// An index buffer holding the list at its start; false when it cannot be made. A buffer is kept
// while the list fits and fills at least a quarter of it: a view's lists differ in size, and
// at a million strands making one anew took 70 ms of a CPU rasteriser's zeroing. Written
// mapped where the context can: through the batch the list was copied twice more.
bool uploadIndexList(QRhi* rhi, QRhiResourceUpdateBatch* batch, std::unique_ptr<QRhiBuffer>& buffer,
                     const std::vector<uint32_t>& indices) {
    const uint64_t bytes = 4 * std::max<uint64_t>(2, indices.size());
    const uint64_t held = buffer ? uint64_t(buffer->size()) : 0;
    if (held < bytes || held / 4 > bytes) {
        buffer.reset(rhi->newBuffer(QRhiBuffer::Static, QRhiBuffer::IndexBuffer, int(bytes)));
        if (!buffer->create()) {
            buffer.reset();
            return false;
        }
    }
    if (indices.empty())
        return true;
    MappedBufferWrite mapped(rhi, buffer.get());
    if (mapped.data()) {
        std::memcpy(mapped.data(), indices.data(), 4 * indices.size());
        if (mapped.unmap())
            return true;
    }
    batch->uploadStaticBuffer(buffer.get(), 0, int(4 * indices.size()), indices.data());
    return true;
}

} // namespace

void GroomRenderer::uploadMotionCurves(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item,
                                       const std::vector<uint32_t>& indices) {
    item.motionIndexCount = 0;
    // On a CPU rasteriser a drag's frame of the sample spent 8.6 of its 19 ms on the guides'
    // 15,600 segments, more than on the thinned strands.
    if (movingStrandShare >= 1.0f || &item != items_[guideCurvesLayer].get() ||
        indices.size() < 2 * thinnedGuideSegmentsFloor) {
        item.motionIndices.reset();
        return;
    }
    const std::vector<uint32_t> kept = motionCurvePairs(indices, guideMotionShare);
    if (!uploadIndexList(rhi, batch, item.motionIndices, kept)) {
        item.motionIndices.reset();
        return;
    }
    item.motionIndexCount = uint32_t(kept.size());
}

bool GroomRenderer::uploadLodList(QRhi* rhi, QRhiResourceUpdateBatch* batch,
                                  std::unique_ptr<QRhiBuffer>& buffer,
                                  const std::vector<uint32_t>& indices) {
    if (!uploadIndexList(rhi, batch, buffer, indices))
        return false;
    if (!indices.empty())
        logUpload(nullptr, BufferSlot::Indices, 0, 4 * uint64_t(indices.size()));
    return true;
}

void GroomRenderer::prepareStrands(QRhi* rhi, QRhiResourceUpdateBatch* batch,
                                   const OrbitCamera& camera, const FrameInputs& frame) {
    StrandDraw& draw = *strandDraw_;
    draw.replacedItem = nullptr;
    draw.thinned = false;
    if (!clumpLod || !widthCoverage) {
        draw.view = LodView();
        // Where the coverage widens, a motion thins the plain lines too.
        if (widthCoverage)
            prepareThinnedPlainLines(rhi, batch, frame);
        return;
    }
    DrawItem* item = strandLinesItem();
    if (!item)
        return;
    const StrandLines& lines = *item->lines;
    draw.lod.setSource(lines.strands, lodClumpAttribute);
    // A stroke draws its preview in a layer of its own while the groom waits hidden: the groom
    // its commit shows has the waiting one's grouping.
    for (const auto& other : items_) {
        if (other.get() == item || drawsLayer(*other) || !isStrandKind(other->kind) ||
            (other->staged && other->staged->standIn))
            continue;
        const StrandLines* held = other->staged            ? other->staged->lines.get()
                                  : other->pendingGeometry ? other->pendingGeometry->lines.get()
                                                           : other->lines.get();
        if (held && held->strands)
            draw.lod.groupAhead(held->strands, lodClumpAttribute);
    }
    const Vec3f eye = camera.eye();
    const LodView lastView = draw.view;
    draw.view = strandLodView(eye, camera.target - eye, frame.focalPixels, false, draw.lod.center(),
                              camera.target, draw.view);
    StrandLodSettings settings;
    settings.lodError = clumpLodError;
    settings.widthScale = widthScale;
    settings.densityFraction = densityFraction;
    // Clump lines would hide what a preview writes into the strands.
    settings.replaceThinClumps = !gpuPreview_ || (!gpuPreview_->hasPendingRun() && !gpuPreviewRan_);
    settings.splitThinSegments = pipelines_.sampleCount <= 1;
    // A still view marks its thin segments from its own eye: at the sample's default view a
    // third of the lines went into both passes, marked for every depth of an orbit. Not over
    // points a preview wrote, which the lines' own no longer tell.
    if (!thinsStrands() && item->linesUploaded)
        settings.stillEye = LodEye{eye, normalized(camera.target - eye)};
    // A stand-in's first frame keeps the list on show where the view and settings stayed: a
    // repeat would only settle the choices' hysteresis, which with its list took 17-60 ms of a
    // million strands' commit landing, and the frame that lands the fill chooses anew.
    const bool keepSelection = standInStarted_ && draw.view == lastView &&
                               settings == draw.lod.settings() && draw.lod.selection().valid;
    const LodSelection& selection =
        keepSelection ? draw.lod.selection() : draw.lod.update(draw.view, settings);
    if (!selection.valid)
        return;

    // In motion only the thinned list is drawn: the whole one waits for the view to rest.
    draw.thinned =
        thinsStrands() && prepareMotionSegments(rhi, batch, *lines.strands, selection.key, nullptr,
                                                [&](LodRangeOffsets& offsets) {
                                                    return draw.lod.lineIndices(offsets);
                                                });
    // A still frame leaves out what the surfaces hide: behind the head lay a third of the
    // sample's segments, each still costing a CPU rasteriser its setup.
    const uint64_t occludersKey =
        !draw.thinned && settings.stillEye ? strandOccludersKey(frame) : 0;
    const bool cullOnItsWay = draw.culling && draw.culling->indexKey == selection.key &&
                              draw.culling->occludersKey == occludersKey &&
                              draw.culling->lines.lock() == item->lines;
    if (!draw.thinned && !cullOnItsWay &&
        (selection.key != draw.indexKey || occludersKey != draw.occludersKey ||
         !draw.indexBuffer)) {
        draw.retireCulling();
        LodRangeOffsets offsets{};
        std::vector<uint32_t> indices = draw.lod.lineIndices(offsets);
        bool aside = false;
        if (occludersKey != 0) {
            // Kept while the view and the surfaces stay: a drag changes only the strands.
            if (draw.occluderDepthKey != occludersKey) {
                draw.occluderDepth = strandOccluderDepth(frame);
                draw.occluderDepthKey = occludersKey;
            }
            // At a million strands leaving them out took 60 ms: a frame that may be drawn in
            // steps does it on a thread of its own, and draws no strands until it is done.
            aside = draw.occluderDepth && asideCullSegments > 0 &&
                    indices.size() >= 2 * asideCullSegments &&
                    4 * indices.size() <= bufferByteLimit_ && maySliceLines_ && linesStepMs > 0.0 &&
                    !gpuPreviewPending_;
            if (aside)
                beginAsideCull(std::move(indices), offsets, lines.strands, selection.key,
                               occludersKey, item->lines);
            else if (draw.occluderDepth)
                removeHiddenSegments(*draw.occluderDepth, lines.strands->points.get().data(),
                                     lines.strands->pointCount(), indices, offsets);
        }
        // Past QRhi's int sizes the strands are drawn as usual.
        if (!aside && (4 * std::max<uint64_t>(2, indices.size()) > bufferByteLimit_ ||
                       !uploadLodList(rhi, batch, draw.indexBuffer, indices))) {
            draw.indexBuffer.reset();
            return;
        }
        if (!aside) {
            draw.rangeOffsets = offsets;
            draw.indexKey = selection.key;
            draw.occludersKey = occludersKey;
        }
    }
    fillRangeUniforms(rhi, batch, *item, frame);

    DrawItem& clumps = draw.clumpLineItem;
    const std::shared_ptr<const StrandSet> clumpLines = draw.lod.clumpLines();
    if (!clumpLines) {
        clumps.visible = false;
    } else {
        const std::shared_ptr<const StrandColors> colors =
            lines.colors ? draw.lod.clumpLineColors(*lines.colors) : nullptr;
        const uint64_t colorKey = colors ? colors->key : 0;
        if (draw.clumpLineKey != selection.clumpLineKey || colorKey != draw.clumpLineColorKey ||
            !clumps.positions) {
            auto geometry = std::make_shared<DisplayGeometry>();
            geometry->lines =
                std::make_shared<const StrandLines>(clumpLines, lines.scalp, lines.lit, colors);
            clumps.pendingGeometry = geometry;
            clumps.pendingChanges.reset();
            clumps.kind = drawKindFor(*geometry, false);
            uploadGeometry(rhi, batch, clumps);
            draw.clumpLineKey = selection.clumpLineKey;
            draw.clumpLineColorKey = colorKey;
        }
        clumps.color = item->color;
        clumps.visible = clumps.positions != nullptr;
        fillUniforms(batch, clumps.uniforms.get(), frame.viewProjection, clumps, frame, false, 1.0f,
                     0.0f, 1.0f);
    }
    draw.replacedItem = item;
}

void GroomRenderer::beginAsideCull(std::vector<uint32_t> indices, const LodRangeOffsets& offsets,
                                   std::shared_ptr<const StrandSet> strands, uint64_t indexKey,
                                   uint64_t occludersKey,
                                   const std::shared_ptr<const StrandLines>& lines) {
    StrandDraw& draw = *strandDraw_;
    auto depth = std::make_shared<const SurfaceDepth>(*draw.occluderDepth);
    auto cull = [depth, strands = std::move(strands), indices = std::move(indices),
                 offsets = LodRangeOffsets(offsets)]() mutable {
        removeHiddenSegments(*depth, strands->points.get().data(), strands->pointCount(), indices,
                             offsets);
        return StrandDraw::CulledList{std::move(indices), offsets};
    };
    draw.culling =
        StrandDraw::AsideCull{draw.culler.start(std::move(cull)), indexKey, occludersKey, lines};
    ++asideCulls_;
    // The frame's steps are planned by the whole list; the buffer holds none of it yet.
    draw.rangeOffsets = offsets;
    draw.indexKey = 0;
    draw.occludersKey = 0;
}

bool GroomRenderer::landAsideCull(QRhi* rhi, QRhiResourceUpdateBatch* batch, bool wait) {
    StrandDraw& draw = *strandDraw_;
    if (!draw.culling)
        return true;
    if (!wait && !draw.culling->done())
        return false;
    const StrandDraw::CulledList culled = draw.culling->list.get();
    const StrandDraw::AsideCull done = std::move(*draw.culling);
    draw.culling.reset();
    if (!uploadLodList(rhi, batch, draw.indexBuffer, culled.indices)) {
        draw.indexBuffer.reset();
        return true;
    }
    draw.rangeOffsets = culled.offsets;
    draw.indexKey = done.indexKey;
    draw.occludersKey = done.occludersKey;
    return true;
}

bool GroomRenderer::linesSliceWaits() const {
    const StrandDraw& draw = *strandDraw_;
    const StagedStrandUpload* staged = standingIn();
    return linesSlices_.open &&
           ((draw.culling && !draw.culling->done()) ||
            (staged && staged->fill->state() == StagedBufferFill::State::Running));
}

bool GroomRenderer::leaveLinesSliceToLanding() {
    const StagedStrandUpload* staged = standingIn();
    if (!linesSlices_.open || !staged || staged->fill->state() == StagedBufferFill::State::Running)
        return false;
    linesSlices_.open = false;
    linesSlices_.restarted = false;
    return true;
}

bool GroomRenderer::thinsStrands() const {
    // A first frame drawn in steps needs no thinning.
    const bool firstThinned = !strandsDrawn_ && !(maySliceLines_ && linesStepMs > 0.0);
    return (inMotion || firstThinned) && movingStrandShare < 1.0f;
}

bool GroomRenderer::layersToShow(bool strandsOnly) const {
    return std::any_of(items_.begin(), items_.end(), [strandsOnly](const auto& item) {
        return item->visible && (!strandsOnly || isStrandKind(item->kind)) &&
               (item->pendingGeometry || item->positions);
    });
}

bool GroomRenderer::drawsLayer(const DrawItem& item) const {
    const auto standInOf = [](const DrawItem& other) {
        return other.visible && other.staged ? other.staged->standIn : nullptr;
    };
    if (item.visible)
        return standInOf(item) == nullptr;
    return std::any_of(items_.begin(), items_.end(),
                       [&](const auto& other) { return standInOf(*other) == &item; });
}

DrawItem* GroomRenderer::keptStandIn(const DrawItem& item) const {
    if (item.keptHiddenSince == 0)
        return nullptr;
    DrawItem* latest = nullptr;
    for (const auto& other : items_) {
        const StrandSet* strands = other->lines ? other->lines->strands.get() : nullptr;
        if (other.get() == &item || other->visible || other->staged ||
            other->keptHiddenSince <= item.keptHiddenSince || !isStrandKind(other->kind) ||
            !strands || !other->positions ||
            uint64_t(other->positions->size()) != 12 * strands->pointCount())
            continue;
        if (!latest || other->keptHiddenSince > latest->keptHiddenSince)
            latest = other.get();
    }
    return latest;
}

DrawItem* GroomRenderer::strandLinesItem() const {
    // A stroke draws the strands dimmed, in layer 0: its dabs' frames are drawn through the
    // level of detail too, and thinned in its motion.
    for (const uint32_t id : {1u, 2u, 0u}) {
        DrawItem& candidate = *items_[id];
        const StrandSet* strands = candidate.lines ? candidate.lines->strands.get() : nullptr;
        if (drawsLayer(candidate) && isStrandKind(candidate.kind) && strands &&
            candidate.positions && candidate.indices &&
            uint64_t(candidate.positions->size()) == 12 * strands->pointCount())
            return &candidate;
    }
    return nullptr;
}

void GroomRenderer::fillRangeUniforms(QRhi* rhi, QRhiResourceUpdateBatch* batch,
                                      const DrawItem& item, const FrameInputs& frame) {
    StrandDraw& draw = *strandDraw_;
    const float density = densityFraction * (draw.thinned ? draw.motionShare : 1.0f);
    for (int slot = 0; slot < StrandDraw::rangeSlots; ++slot) {
        const auto [first, end] = rangeOfSlot(draw, slot);
        if (end <= first)
            continue;
        if (!draw.rangeUniforms[slot]) {
            draw.rangeUniforms[slot].reset(rhi->newBuffer(
                QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer, int(sizeof(ViewportUniforms))));
            draw.rangeUniforms[slot]->create();
            draw.rangeBindings[slot].reset(rhi->newShaderResourceBindings());
            draw.rangeBindings[slot]->setBindings({QRhiShaderResourceBinding::uniformBuffer(
                0,
                QRhiShaderResourceBinding::VertexStage | QRhiShaderResourceBinding::FragmentStage,
                draw.rangeUniforms[slot].get())});
            draw.rangeBindings[slot]->create();
        }
        const bool level = slot > 0 && slot < thinRange;
        const float opaqueThin = draw.thinned ? 0.0f : 1.0f;
        const float selector = slot < thinRange ? 0.0f : (slot == thinRange ? opaqueThin : 2.0f);
        fillUniforms(batch, draw.rangeUniforms[slot].get(), frame.viewProjection, item, frame,
                     false, level ? lodLevelScale(slot) : 0.0f, selector, density);
    }
}

void GroomRenderer::prepareThinnedPlainLines(QRhi* rhi, QRhiResourceUpdateBatch* batch,
                                             const FrameInputs& frame) {
    StrandDraw& draw = *strandDraw_;
    DrawItem* item = thinsStrands() ? strandLinesItem() : nullptr;
    if (!item)
        return;
    const std::shared_ptr<const StrandLines>& lines = item->lines;
    // Every segment as level 0, in the plain lines' own order.
    const auto wholeList = [&](LodRangeOffsets& offsets) {
        std::vector<uint32_t> indices(lines->indexCount);
        lines->writeIndices(indices.data());
        offsets.fill(indices.size());
        offsets[0] = 0;
        return indices;
    };
    if (!prepareMotionSegments(rhi, batch, *lines->strands, 0, lines, wholeList))
        return;
    draw.thinned = true;
    fillRangeUniforms(rhi, batch, *item, frame);
    draw.clumpLineItem.visible = false;
    draw.replacedItem = item;
}

bool GroomRenderer::prepareMotionSegments(
    QRhi* rhi, QRhiResourceUpdateBatch* batch, const StrandSet& strands, uint64_t selectionKey,
    const std::shared_ptr<const StrandLines>& plainLines,
    const std::function<std::vector<uint32_t>(LodRangeOffsets&)>& wholeList) {
    StrandDraw& draw = *strandDraw_;
    if (draw.motionKey == selectionKey && draw.motionLines.lock() == plainLines &&
        draw.motionIndexBuffer && motionShareFor(draw.motionWholeSegments) == draw.motionAskedShare)
        return true;
    LodRangeOffsets offsets{};
    const std::vector<uint32_t> indices = wholeList(offsets);
    if (4 * std::max<uint64_t>(2, indices.size()) > bufferByteLimit_)
        return false;
    const uint64_t wholeSegments = indices.size() / 2;
    const float share = motionShareFor(wholeSegments);
    MotionSegments motion = motionStrandSegments(strands, indices, offsets, share);
    if (!uploadLodList(rhi, batch, draw.motionIndexBuffer, motion.indices)) {
        draw.motionKey = 0;
        draw.motionLines.reset();
        return false;
    }
    draw.motionRangeOffsets = motion.ranges;
    draw.motionShare = motion.strandShare;
    draw.motionAskedShare = share;
    draw.motionWholeSegments = wholeSegments;
    draw.motionKey = selectionKey;
    draw.motionLines = plainLines;
    return true;
}

float GroomRenderer::motionShareFor(uint64_t wholeSegments) const {
    // The strands' first frame keeps its share, in motion too (a start's Frame all): on
    // llvmpipe a smaller one there compiled a shader that Mesa's disk cache did not keep, 45 ms
    // more in the window's first paint.
    if (!inMotion || !strandsDrawn_)
        return movingStrandShare;
    return motionStrandShare(wholeSegments, linesSlices_.msPerSegment, movingStrandShare,
                             motionStrandsMs);
}

uint64_t GroomRenderer::lodSegments(bool withTranslucent) const {
    const StrandDraw& draw = *strandDraw_;
    if (!draw.replacedItem)
        return 0;
    uint64_t segments = 0;
    const auto add = [&](int slot) {
        const auto [first, end] = rangeOfSlot(draw, slot);
        segments += end > first ? (end - first) / 2 : 0;
    };
    for (int slot = 0; slot <= thinRange; ++slot)
        add(slot);
    if (withTranslucent && !draw.thinned)
        add(translucentThinSlot);
    return segments;
}

void GroomRenderer::drawLodStrands(QRhiCommandBuffer* commands, bool translucent, uint64_t from,
                                   uint64_t to, bool withClumpLines) {
    const StrandDraw& draw = *strandDraw_;
    QRhiBuffer* indexBuffer = draw.thinned ? draw.motionIndexBuffer.get() : draw.indexBuffer.get();
    // A moving view's thin segments went whole into the opaque pass. The list of a cull begun
    // aside is not in the buffer yet.
    if (!draw.replacedItem || !indexBuffer || (translucent && draw.thinned) ||
        (draw.culling && !draw.thinned))
        return;
    const uint64_t opaqueEnd = lodSegments(false);
    const uint64_t passFrom = translucent ? opaqueEnd : 0;
    const uint64_t passTo = translucent ? lodSegments(true) : opaqueEnd;
    const bool clumpLines = !translucent && withClumpLines && draw.clumpLineItem.visible;
    if ((std::max(from, passFrom) >= std::min(to, passTo)) && !clumpLines)
        return;
    QRhiGraphicsPipeline* pipeline = pipelines_.pipeline(draw.replacedItem->kind, translucent);
    if (!pipeline)
        return;
    commands->setGraphicsPipeline(pipeline);
    commands->setViewport(viewport_);
    if (!setVertexInputs(commands, *draw.replacedItem, indexBuffer))
        return;
    uint64_t cursor = passFrom;
    const auto drawSlot = [&](int slot) {
        const auto [first, end] = rangeOfSlot(draw, slot);
        const uint64_t start = cursor;
        cursor += end > first ? (end - first) / 2 : 0;
        const uint64_t a = std::max(from, start);
        const uint64_t b = std::min(to, cursor);
        if (b <= a || !draw.rangeBindings[slot])
            return;
        commands->setShaderResources(draw.rangeBindings[slot].get());
        commands->drawIndexed(quint32(2 * (b - a)), 1, quint32(first + 2 * (a - start)));
        if (translucent)
            translucentDrawn_.insert(pipeline);
    };
    if (translucent) {
        drawSlot(translucentThinSlot);
        return;
    }
    for (int slot = 0; slot <= thinRange; ++slot)
        drawSlot(slot);
    if (clumpLines)
        drawItem(commands, draw.clumpLineItem, pipelines_, false);
}

} // namespace velloran::app
