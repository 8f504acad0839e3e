#include "app/viewport/GroomRenderer.h"

#include "app/viewport/StrandDraw.h"

#include <algorithm>

namespace velloran::app {
uint64_t GroomRenderer::planLinesSlices(bool maySlice, bool strandsReplaced, bool firstStrands,
                                        QSize size) {
    LinesSlices& slices = linesSlices_;
    // A frame begun over an open one begins its steps once more (a stroke's commit lands on the
    // whole frame its release began); begun over such a frame it is drawn whole: changes in a
    // row would show nothing.
    const bool abandoned = std::exchange(slices.open, false);
    const bool restarted = std::exchange(slices.restarted, false);
    const bool wholeNow = abandoned && restarted;
    const bool thinned = strandDraw_->thinned;
    const bool wholeAfterThinned = std::exchange(lastLinesThinned_, thinned);
    slices.total = lodSegments(true);
    slices.size = size;
    slices.perStep = 0;
    const bool maySteps = maySlice && linesStepMs > 0.0 && !wholeNow && !gpuPreviewPending_;
    const bool steps = maySteps && !thinned && !inMotion;
    if (steps && (wholeAfterThinned || strandsReplaced))
        slices.perStep = linesFrameStepSegments(slices.total, slices.msPerSegment, linesStepMs);
    // The strands' first frame on a device pays the rasteriser's first use of their pipelines:
    // 130 ms on llvmpipe for a frame of 146k segments that then takes 50. Thinned in a motion
    // too (a jump of the view over look-dev's picture), where it came in the repaint that shows
    // the new groom's panels and held the window 110 ms.
    if (maySteps && slices.perStep == 0 && firstStrands &&
        slices.total >= 2 * firstFrameHalfSegments)
        slices.perStep = (slices.total + 1) / 2;
    // The first draw of the translucent pass's pipeline compiles it: in a frame drawn whole the
    // compile came on top of the frame, which after a start held the window 79 ms.
    if (steps && slices.perStep == 0 && translucentPipelineFresh() &&
        slices.total > lodSegments(false))
        slices.perStep = linesStepSegments(slices.msPerSegment, linesStepMs);
    if (slices.perStep == 0)
        return slices.total;
    slices.open = true;
    slices.restarted = abandoned;
    // The first step, in the paint, holds the frame's uploads and level of detail and draws
    // nothing: the paint's own composition costs a CPU rasteriser 20-30 ms at 1440 x 900, and
    // with half a step the first one after a drag held the window 120 ms.
    slices.next = 0;
    slices.lastStep = 0;
    return slices.next;
}

bool GroomRenderer::continueLinesSlice(QRhiCommandBuffer* commands, QRhiRenderTarget* keep) {
    LinesSlices& slices = linesSlices_;
    if (!slices.open || !keep || !strandDraw_->replacedItem) {
        slices.open = false;
        return false;
    }
    // The frame's first step drew no strands: they begin once their list is culled.
    QRhiResourceUpdateBatch* batch = nullptr;
    if (strandDraw_->culling) {
        batch = rhi_->nextResourceUpdateBatch();
        if (!landAsideCull(rhi_, batch, false)) {
            batch->release();
            return false;
        }
        slices.total = lodSegments(true);
    }
    const uint64_t from = slices.next;
    const uint64_t to = linesStepEnd(from, slices.perStep, slices.total, lodSegments(false),
                                     translucentPipelineFresh());
    commands->beginPass(keep, background, {1.0f, 0}, batch);
    viewport_ = QRhiViewport(0, 0, float(slices.size.width()), float(slices.size.height()));
    drawLines(commands, from, to);
    commands->endPass();
    slices.next = to;
    slices.lastStep = to - from;
    ++slices.stepsDrawn;
    slices.open = to < slices.total;
    return true;
}

bool GroomRenderer::translucentPipelineFresh() const {
    const DrawItem* item = strandDraw_->replacedItem;
    return !item || !translucentDrawn_.count(pipelines_.pipeline(item->kind, true));
}

void GroomRenderer::noteLinesStepMs(double ms) { linesSlices_.noteStep(ms, linesStepMs); }

void GroomRenderer::drawLines(QRhiCommandBuffer* commands, uint64_t from, uint64_t to) {
    const uint64_t total = lodSegments(true);
    const uint64_t opaqueEnd = lodSegments(false);
    // An item at `at` is drawn by the step holding it; those at the end by the last step. The
    // clump lines close the opaque pass.
    const auto falls = [&](uint64_t at) {
        return at == total ? to == total : from <= at && at < to;
    };
    if (falls(0)) {
        if (showScalp_ && scalpItem_->visible)
            drawItem(commands, *scalpItem_, pipelines_, false);
        for (const auto& prop : propItems_)
            if (prop->visible)
                drawItem(commands, *prop, pipelines_, false);
    }
    bool afterStrands = false;
    for (const auto& item : items_) {
        if (!drawsLayer(*item) || isOverlayKind(item->kind))
            continue;
        if (item.get() == strandDraw_->replacedItem) {
            drawLodStrands(commands, false, from, to, falls(opaqueEnd));
            afterStrands = true;
        } else if (falls(afterStrands ? opaqueEnd : 0)) {
            drawLayer(commands, *item);
        }
    }
    drawLodStrands(commands, true, from, to, false);
    if (falls(total))
        drawOverlays(commands);
}

void GroomRenderer::drawOverlays(QRhiCommandBuffer* commands) const {
    for (const auto& item : items_)
        if (item->visible && isOverlayKind(item->kind))
            drawLayer(commands, *item);
    if (guideDotsItem_->visible)
        drawItem(commands, *guideDotsItem_, pipelines_, false);
    if (overlayItem_->visible)
        drawItem(commands, *overlayItem_, pipelines_, false);
}

void GroomRenderer::drawLayer(QRhiCommandBuffer* commands, const DrawItem& item) const {
    drawItem(commands, item, pipelines_, false, strandDraw_->thinned && item.motionIndexCount > 0);
}

} // namespace velloran::app
