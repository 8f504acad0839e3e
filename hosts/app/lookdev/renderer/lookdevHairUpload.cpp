/*
 * Brings the hair's textures, index buffer and point-shading target up to date with the renderer's
 * current hair. uploadHair decides how: nothing when the version is already uploaded, only the
 * changed strands when canUploadPartially agrees, and otherwise the whole hair, from buffers built
 * in the background or on this thread. startBackgroundBuild is the early half of that last path,
 * and uploadHair later takes its result. The uploaded version, serial, counts and topology hash
 * describe what the textures hold, and the next decision rests on them, so they must change
 * together with the textures.
 */
#include "app/lookdev/renderer/lookdevHairUpload.h"

#include "app/lookdev/HairBuffers.h"
#include "app/lookdev/HairBuildRunner.h"
#include "app/lookdev/hairSlices.h"
#include "app/lookdev/partialUploadChecks.h"
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/renderer/lookdevSurfaceUpload.h"
#include "display/groupIndexRuns.h"
#include "graph/StrandChanges.h"
#include "strands/StrandSet.h"

#include <QElapsedTimer>
#include <QtCore/qlogging.h>

#include <algorithm>

namespace velloran::app {
namespace {

constexpr uint64_t texelsPerRow = hairTextureWidth;

double elapsedMs(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

SceneBounds hairExtent(const StrandSet& strands) {
    const StrandSet::Extent extent = strands.extent();
    SceneBounds bounds;
    // An extent whose minimum lies above its maximum holds no points; the bounds then keep their
    // defaults and are not marked as filled.
    if (extent.min.x <= extent.max.x)
        bounds = {extent.min, extent.max, true};
    return bounds;
}

// The widest of points [begin, end) as their texels hold it: 0.01 where the set has no width.
float widestPoint(const StrandSet& strands, uint64_t begin, uint64_t end) {
    const std::vector<float>& widths = strands.widths.get();
    // Widths may be missing or stop before the points do. For points 10 to 20 with 15 widths
    // stored, the search starts at 0.01 for the five without one and then reads 10 to 14. An empty
    // range gives 0.
    const uint64_t stored = std::min<uint64_t>(end, widths.size());
    float widest = end > std::max<uint64_t>(begin, stored) ? 0.01f : 0.0f;
    for (uint64_t i = begin; i < stored; ++i)
        widest = std::max(widest, widths[i]);
    return widest;
}

// A new immutable index buffer of the indices, uploaded; null when it cannot be made.
std::unique_ptr<QRhiBuffer> makeHairIndexBuffer(QRhi& rhi, QRhiResourceUpdateBatch& batch,
                                                const HairIndices& indices) {
    const uint64_t bytes = indices.size() * sizeof(uint32_t) / 4 * 4;
    std::unique_ptr<QRhiBuffer> buffer(
        rhi.newBuffer(QRhiBuffer::Immutable, QRhiBuffer::IndexBuffer, quint32(bytes)));
    if (!createRhiObject(*buffer))
        return nullptr;
    batch.uploadStaticBuffer(buffer.get(), indices.data());
    return buffer;
}

// The 1 x 1 colour texture of hair without colour texels; the shaders see it is not 4096 wide.
bool uploadColorPlaceholder(QRhi& rhi, QRhiResourceUpdateBatch& batch,
                            std::unique_ptr<QRhiTexture>& texture) {
    // Any other size means the texture is missing or held real colours, so it is replaced.
    if (!texture || texture->pixelSize() != QSize(1, 1)) {
        texture = makeTexture(rhi, QRhiTexture::RGBA32F, QSize(1, 1), 1, {});
        if (!texture)
            return false;
    }
    const float zeros[4] = {0, 0, 0, 0};
    batch.uploadTexture(texture.get(),
                        QRhiTextureUploadDescription(
                            {0, 0, QRhiTextureSubresourceUploadDescription(zeros, sizeof(zeros))}));
    return true;
}

// The point-shading target of 4096 x rows texels (hairTextureRows); kept at the same size. The
// pass, once made, stays for every later target.
void ensurePointShadeTarget(QRhi& rhi, LookdevResources& set, uint64_t pointCount) {
    const QSize size(int(texelsPerRow), int(hairTextureRows(pointCount)));
    // A matching texture means its target exists too, because the failure path below clears both.
    if (set.pointShadeTexture && set.pointShadeTexture->pixelSize() == size)
        return;
    // The target refers to the texture, so it goes before the texture is replaced.
    set.pointShadeTarget.reset();
    set.pointShadeTexture =
        makeTexture(rhi, QRhiTexture::RGBA16F, size, 1, QRhiTexture::RenderTarget);
    if (!set.pointShadeTexture)
        return;
    set.pointShadeTarget.reset(rhi.newTextureRenderTarget(
        QRhiTextureRenderTargetDescription(QRhiColorAttachment(set.pointShadeTexture.get()))));
    // Made once from the first target and then reused: pipelines built against this descriptor
    // stay valid when the hair grows and the target is made again.
    if (!set.pointShadePass)
        set.pointShadePass.reset(set.pointShadeTarget->newCompatibleRenderPassDescriptor());
    set.pointShadeTarget->setRenderPassDescriptor(set.pointShadePass.get());
    // Clearing both makes the size check above fail next time, so a later upload tries again. The
    // caller gets no answer and has to look at the pointers.
    if (!createRhiObject(*set.pointShadeTarget)) {
        set.pointShadeTarget.reset();
        set.pointShadeTexture.reset();
    }
}

void dropHairTextures(LookdevResources& set) {
    set.pointsTexture.reset();
    set.strandsTexture.reset();
    set.pointColorsTexture.reset();
}

// createPipelines makes them again for the new textures in the same prepare.
void dropHairPipelines(LookdevResources& set) {
    // The binding sets refer to the textures just dropped, so none of them may survive into the
    // next draw.
    for (auto* bindings :
         {&set.hairBindings, &set.hairBindingsView5, &set.hairBindingsView6,
          &set.pointShadeBindings, &set.gouraudBindings, &set.gouraudBindingsView6})
        bindings->reset();
    for (auto* pipeline : {&set.hairPipeline, &set.hairOverPipeline, &set.pointShadePipeline,
                           &set.gouraudPipeline, &set.gouraudOverPipeline})
        pipeline->reset();
}

// After a failure part-way: what was made may already be written on the batch, so it goes only
// once the frame is submitted.
void dropRecordedHairTextures(LookdevResources& set) {
    // Releasing leaves the members null at once, so later code sees no textures and the next
    // upload cannot take the partial path, while the objects live on until the frame ends.
    for (std::unique_ptr<QRhiTexture>* texture :
         {&set.pointsTexture, &set.strandsTexture, &set.pointColorsTexture})
        if (*texture)
            texture->release()->deleteLater();
}

} // namespace

// Splits a run of texels into at most three rectangles: the rest of a row begun part-way, the
// whole rows, and the start of a last row. For first 4000 and count 9000 these are 96 texels at
// (4000, 0), 2 rows from (0, 1) and 712 texels at (0, 3). `source` begins with texel `first`, not
// with texel 0.
RowUploads texelRangeUploads(uint64_t first, uint64_t count, std::span<const float> source) {
    RowUploads uploads{source, first, first, {}};
    const uint64_t end = first + count;
    const auto row = [](uint64_t texel) { return int(texel / texelsPerRow); };
    if (first % texelsPerRow != 0 && count > 0) {
        const uint64_t x = first % texelsPerRow;
        // The minimum covers a run that ends inside its first row; the cursor then equals the end
        // and no further entry is added.
        appendRowUpload(uploads, int(x), row(first), int(std::min(count, texelsPerRow - x)), 1);
    }
    // Here the cursor is at the start of a row or at the end of the run, so the entries below can
    // begin at x 0.
    const uint64_t rows = (end - uploads.cursor) / texelsPerRow;
    if (rows > 0)
        appendRowUpload(uploads, 0, row(uploads.cursor), int(texelsPerRow), int(rows));
    if (uploads.cursor < end)
        appendRowUpload(uploads, 0, row(uploads.cursor), int(end - uploads.cursor), 1);
    return uploads;
}

void uploadTexelRange(QRhiResourceUpdateBatch& batch, QRhiTexture* texture, uint64_t first,
                      uint64_t count, std::span<const float> source) {
    const RowUploads uploads = texelRangeUploads(first, count, source);
    if (uploads.entries.isEmpty())
        return;
    QRhiTextureUploadDescription description;
    description.setEntries(uploads.entries.cbegin(), uploads.entries.cend());
    batch.uploadTexture(texture, description);
}

// Whether the textures hold exactly the hair that the change list starts from, so that rewriting
// the listed strands is enough. Each doubt answers false, which costs a full upload but never
// leaves stale texels.
bool LookdevRenderer::canUploadPartially() const {
    if (!partialUploads || !partialUploadsEnabled())
        return false;
    const Resources& set = *resources_;
    if (!set.pointsTexture || !set.strandsTexture)
        return false;
    const StrandChanges* changes = hairChange_.changes.get();
    if (!hair_ || !changes || changes->all)
        return false;
    // The list tells what changed since baseSerial. If another hair was uploaded last, strands
    // that changed in between would be missing from it. Serial 0 stands for nothing uploaded yet.
    if (uploadedSerial_ == 0 || uploadedSerial_ != hairChange_.baseSerial)
        return false;
    if (hair_->pointCount() != pointCount_ || hair_->strandCount() != strandCount_)
        return false;
    // Equal counts are not enough: points can move from one strand to another while both totals
    // stay the same, and the index buffer would no longer fit.
    if (hairTopologyHash(*hair_) != topologyHash_)
        return false;
    // From a third of the strands on, the full path is used: of 300 strands, 99 changed ones go
    // partially and 100 do not. Hair without strands also stops here.
    if (3 * uint64_t(changes->strands.size()) >= strandCount_)
        return false;
    // An evaluation's list is not bounded by the strand count: a run past the last strand
    // would read past the offsets and write past the textures.
    if (std::any_of(changes->strands.begin(), changes->strands.end(),
                    [this](uint32_t s) { return s >= strandCount_; }))
        return false;
    // Gaining or losing colour swaps the placeholder for a real colour texture, which only the
    // full path does.
    return hairHasColor(*hair_) == hasPointColors_;
}

void LookdevRenderer::startBackgroundBuild() {
    // Worth starting only while earlier textures can be drawn during the build, and only if the
    // change will not go through the quicker partial path.
    if (backgroundBuild && hair_ && resources_->pointsTexture && !canUploadPartially())
        builds_->start(hair_, scalp_, hairVersion_);
}

// Requires that canUploadPartially has just answered true: the runs index the offsets and textures
// without further checks.
void LookdevRenderer::uploadChangedStrands(QRhiResourceUpdateBatch& batch) {
    QElapsedTimer timer;
    timer.start();
    Resources& set = *resources_;
    const std::vector<IndexRun> runs = groupIndexRuns(hairChange_.changes->strands, hairRunGap);
    const std::vector<uint64_t>& offsets = hair_->offsets.get();
    HairTexels points;
    HairTexels strands;
    HairTexels colors;
    uint64_t written = 0;
    for (const IndexRun& run : runs) {
        // The three vectors serve every run. That works because the upload entries copy their
        // texels, so the next run may overwrite them.
        buildHairRange(*hair_, scalp_.get(), run.begin, run.end, points, strands, nullptr,
                       hasPointColors_ ? &colors : nullptr);
        const uint64_t e = offsets[run.begin];
        const uint64_t f = offsets[run.end];
        if (e < f) {
            // A point takes 2 texels and a colour 1, a strand 3. For strands 10 and 11 holding
            // points 500 to 599, this writes 200 point texels from 1000, 100 colours from 500 and
            // 6 strand texels from 30.
            uploadTexelRange(batch, set.pointsTexture.get(), 2 * e, 2 * (f - e), points);
            if (hasPointColors_)
                uploadTexelRange(batch, set.pointColorsTexture.get(), e, f - e, colors);
        }
        // Outside the test above, since strands without points still have strand texels.
        uploadTexelRange(batch, set.strandsTexture.get(), 3 * run.begin, 3 * (run.end - run.begin),
                         strands);
        // Can only grow here, because the widths of untouched strands are not looked at. Narrowed
        // hair leaves it as an upper bound until a full upload sets it afresh.
        set.widestHair = std::max(set.widestHair, widestPoint(*hair_, e, f));
        written += run.end - run.begin;
    }
    // Measured over the whole hair, since a strand that moved inwards can shrink the bounds.
    hairBounds_ = hairExtent(*hair_);
    sceneBounds_ = unitedBounds(hairBounds_, surfaceBounds_);
    uploadMs_ = elapsedMs(timer);
    lastUploadPartial_ = true;
    hairUploaded_ = true;
    uploadedStrands_ = written;
    ++uploadCount_;
    uploadedVersion_ = int64_t(hairVersion_);
    // Becomes the base that the next change list has to name to be uploaded partially.
    uploadedSerial_ = hairChange_.hairSerial;
    hairBuffers_.reset();
}

void LookdevRenderer::uploadHair(QRhi& rhi, QRhiResourceUpdateBatch& batch) {
    hairUploaded_ = false;
    buildPending_ = false;
    // Leaves the uploaded version as it was, so the hair is still due once this no longer holds.
    if (interactionLeftToLines())
        return;
    Resources& set = *resources_;
    // Current also without textures: hair with nothing to draw, or whose textures could not be
    // made, would otherwise be built again on every frame (a new version tries again).
    if (uploadedVersion_ == int64_t(hairVersion_))
        return;
    if (canUploadPartially()) {
        uploadChangedStrands(batch);
        return;
    }

    const HairBuildTake taken = builds_->take(hairVersion_, set.pointsTexture != nullptr);
    if (taken.answer == HairBuildAnswer::wait) {
        // The version stays behind on purpose: the old textures go on being drawn and the next
        // call asks for the build again.
        buildPending_ = true;
        return;
    }
    // The time of what this thread does: the build when it is done here, and the upload.
    QElapsedTimer timer;
    timer.start();
    const bool builtElsewhere = taken.answer == HairBuildAnswer::result;
    if (builtElsewhere) {
        hairBuffers_ = taken.buffers;
        hairMoved();
    }
    // Reached without buffers when nothing was built ahead of time. Without hair the empty buffers
    // have zero counts, so the steps below drop the old textures and upload nothing.
    if (!hairBuffers_)
        hairBuffers_ = std::make_shared<const HairBuffers>(
            hair_ ? buildHairBuffers(*hair_, scalp_.get()) : HairBuffers{});
    const HairBuffers& b = *hairBuffers_;

    lastUploadPartial_ = false;
    uploadedStrands_ = b.strandCount;
    hairUploaded_ = true;
    ++uploadCount_;
    uploadedSerial_ = hairChange_.hairSerial;
    const uint64_t topology = hair_ ? hairTopologyHash(*hair_) : 0;

    // Same topology: the textures, index buffer and binding sets stay, only texels change.
    const bool keep = set.pointsTexture && set.strandsTexture && set.pointColorsTexture &&
                      (set.stripIndexBuffer || set.triangleIndexBuffer) &&
                      topology == topologyHash_ && b.pointCount == pointCount_ &&
                      b.pointCount != 0 && b.strandCount == strandCount_ &&
                      b.hasColor == hasPointColors_;
    if (!keep) {
        dropHairTextures(set);
        dropHairPipelines(set);
        set.stripIndexBuffer.reset();
        set.triangleIndexBuffer.reset();
        set.hairIndexCount = 0;
    }
    // Updated only now, because `keep` compares the new hair with the values of the old one.
    topologyHash_ = topology;
    hasPointColors_ = b.hasColor;
    pointCount_ = b.pointCount;
    strandCount_ = b.strandCount;

    if (b.pointCount > 0 && !b.stripIndices.empty()) {
        set.hairStrips = rhi.isFeatureSupported(QRhi::PrimitiveRestart);
        // The GPU preview writes points with compute.
        const QRhiTexture::Flags flags = rhi.isFeatureSupported(QRhi::Compute)
                                             ? QRhiTexture::UsedWithLoadStore
                                             : QRhiTexture::Flags();
        // Shares ownership of the buffers whose rows the batch refers to, so the reset at the end
        // of this method does not free texels still waiting to be uploaded.
        const std::shared_ptr<const void> owner = hairBuffers_;
        // Stops at the first failure, when earlier textures may already have writes on the batch;
        // dropRecordedHairTextures deals with those.
        bool made =
            uploadHairTexture(rhi, batch, set.pointsTexture, b.pointTexels, owner, flags) &&
            uploadHairTexture(rhi, batch, set.strandsTexture, b.strandTexels, owner, flags) &&
            (b.hasColor ? uploadHairTexture(rhi, batch, set.pointColorsTexture, b.colorTexels,
                                            owner, flags)
                        : uploadColorPlaceholder(rhi, batch, set.pointColorsTexture));
        const HairIndices& indices = set.hairStrips ? b.stripIndices : b.triangleIndices;
        // With the same topology the index buffer and the cuts derived from it still fit, so only
        // texels are sent.
        if (made && !keep) {
            std::unique_ptr<QRhiBuffer>& buffer =
                set.hairStrips ? set.stripIndexBuffer : set.triangleIndexBuffer;
            buffer = makeHairIndexBuffer(rhi, batch, indices);
            made = buffer != nullptr;
            set.hairCuts = hairDrawCuts(indices, set.hairStrips, strandsPerHairCut);
        }
        set.hairIndexCount = int32_t(indices.size());
        ensurePointShadeTarget(rhi, set, b.pointCount);
        if (!made) {
            qWarning("Velloran: the hair's textures could not be made (%zu points)",
                     size_t(b.pointCount));
            dropRecordedHairTextures(set);
        }
    }

    // Replaces the bound that partial uploads may have left too wide with the exact value of this
    // build.
    set.widestHair = b.widestWidth;
    hairBounds_ = b.bounds;
    sceneBounds_ = unitedBounds(hairBounds_, surfaceBounds_);
    uploadedVersion_ = int64_t(hairVersion_);
    hairBuffers_.reset();
    uploadMs_ = builtElsewhere ? 0.0 : elapsedMs(timer);
}

} // namespace velloran::app
