/*
 * Moves a new strand set into the GPU buffers, either by rewriting the ranges of points that
 * changed or by sending everything. uploadStrands lets changedStrands choose: a list leads to
 * uploadRuns, which leaves the buffers' layout alone, and null leads to uploadAll, which also
 * resets the counts, the root normals and the buffers made from the former strands. The held set
 * is replaced only after the upload, and updateShownPoints must follow that, since it reads the
 * held set.
 */
#include "gpu/LookEngine.h"
#include "gpu/LookSlots.h"
#include "gpu/detail/millisecondsSince.h"
#include "gpu/detail/strandGrain.h"
#include "gpu/diffStrands.h"
#include "graph/IncrementalInput.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <chrono>

namespace velloran::gpu {

namespace {

using detail::millisecondsSince;
using detail::strandGrain;
// Changed strands closer than this are sent as one contiguous update.
constexpr uint32_t runGap = 8;
constexpr float defaultWidth = 0.01f;

// A set without points still gets one width, so that slot 8 always holds a buffer.
bool hasPointWidths(const StrandSet& set) {
    return set.pointCount() > 0 && set.widths.get().size() == set.pointCount();
}

// The changed strands to send by runs, ascending and unique, or null for a full upload.
std::shared_ptr<const StrandChanges> changedStrands(const StrandSet* held, const StrandSet& next,
                                                    const StrandChanges* changes) {
    // Runs are written into buffers that keep their size, so both counts must match those of the
    // held set.
    if (!held || held->strandCount() != next.strandCount() ||
        held->pointCount() != next.pointCount())
        return nullptr;
    std::shared_ptr<const StrandChanges> listed;
    // The shared pointer made from `changes` owns nothing, so the caller's list must outlive this
    // call and the result. Without a list, or with one marked `all`, the two sets are compared
    // instead.
    if (changes && !changes->all)
        listed = sortedUniqueChanges(
            std::shared_ptr<const StrandChanges>(std::shared_ptr<const StrandChanges>(), changes));
    else
        listed = std::make_shared<const StrandChanges>(diffStrands(*held, next));
    if (!listed || listed->all)
        return nullptr;
    const uint64_t strandCount = next.strandCount();
    // A listed index past the end cannot be sent by runs; more than half is cheaper in full.
    if (!listed->strands.empty() && listed->strands.back() >= strandCount)
        return nullptr;
    // Of 10 strands, 4 changed go by runs and 5 go in full. An empty list stays a partial upload
    // that sends nothing.
    if (2 * listed->strands.size() >= strandCount && !listed->strands.empty())
        return nullptr;
    return listed;
}

} // namespace

bool LookEngine::uploadStrands(std::shared_ptr<const StrandSet> newStrands, const ScalpMesh* scalp,
                               const StrandChanges* changes) {
    if (!newStrands || newStrands == strands)
        return false;
    const auto started = std::chrono::steady_clock::now();
    const StrandSet& next = *newStrands;
    const std::shared_ptr<const StrandChanges> changed =
        changedStrands(strands.get(), next, changes);
    if (changed) {
        const uint64_t sentPoints = uploadRuns(next, changed->strands);
        strands = std::move(newStrands);
        updateShownPoints();
        fieldsStamp = 0;
        lastUploadMegabytes = 12.0 * static_cast<double>(sentPoints) / 1e6;
        lastUploadPartial = true;
        lastUploadStrands = changed->strands.size();
        // A partial upload without any points still returns true and replaces the held set, but
        // does not count as an upload.
        if (sentPoints > 0)
            ++uploadCount;
        lastUploadMs = millisecondsSince(started);
        return true;
    }
    uploadAll(next, scalp);
    strands = std::move(newStrands);
    updateShownPoints();
    // Counts 12 bytes per point and 4 per offset: 1000 strands of 10 points give 124004 bytes,
    // about 0.124.
    lastUploadMegabytes =
        (12.0 * static_cast<double>(pointCount) + 4.0 * static_cast<double>(strandCount + 1)) / 1e6;
    lastUploadPartial = false;
    lastUploadStrands = strandCount;
    ++uploadCount;
    lastUploadMs = millisecondsSince(started);
    return true;
}

// Needs `changed` ascending and below the strand count, because the gaps are unsigned differences
// and offsets[changed[k] + 1] is read. Returns the points sent, including those of unchanged
// strands inside a run.
uint64_t LookEngine::uploadRuns(const StrandSet& next, const std::vector<uint32_t>& changed) {
    const std::vector<uint64_t>& offsets = next.offsets.get();
    const Vec3f* points = next.points.get().data();
    const float* widths = hasPointWidths(next) ? next.widths.get().data() : nullptr;
    uint64_t sent = 0;
    for (std::size_t j = 0; j < changed.size();) {
        std::size_t k = j;
        // Changed strands 3, 10 and 20 make two runs: 10 - 3 is within the gap, so 3 to 10 go
        // together, while 20 - 10 is not.
        while (k + 1 < changed.size() && changed[k + 1] - changed[k] <= runGap)
            ++k;
        const uint64_t t = offsets[changed[j]];
        const uint64_t e = offsets[changed[k] + 1];
        if (e > t) {
            updateBuffer(slot::points, 12 * t, points + t, 12 * (e - t));
            if (widths)
                updateBuffer(slot::widths, 4 * t, widths + t, 4 * (e - t));
            sent += e - t;
        }
        j = k + 1;
    }
    return sent;
}

void LookEngine::uploadAll(const StrandSet& next, const ScalpMesh* scalp) {
    strandCount = next.strandCount();
    pointCount = next.pointCount();
    uniformCount = next.uniformPointCount();
    const std::vector<uint64_t>& offsets = next.offsets.get();
    const std::vector<StrandRoot>& roots = next.roots.get();
    // Without a scalp this is 0, so no root passes the face test below and `scalp` is not
    // dereferenced; such roots keep the upward normal and flag 0.
    const int64_t triangles = scalp ? static_cast<int64_t>(scalp->triangles().size()) : 0;
    std::vector<uint32_t> words(strandCount + 1);
    rootNormals.assign(strandCount, Vec3f{0.0f, 1.0f, 0.0f});
    rootOnScalp.assign(strandCount, 0);
    // Each call writes only the entries of its own strand, which lets the strands run in parallel.
    parallelFor(
        0, strandCount,
        [&](std::size_t s) {
            const StrandRoot& root = roots[s];
            if (root.face >= 0 && root.face < triangles) {
                rootNormals[s] = scalp->normalAt(root);
                rootOnScalp[s] = 1;
            }
            words[s] = static_cast<uint32_t>(offsets[s]);
        },
        strandGrain);
    // The closing word lets strand s span words[s] to words[s + 1], the last strand included.
    words[strandCount] = static_cast<uint32_t>(pointCount);
    upload(slot::offsets, words.data(), 4 * (strandCount + 1), false);
    upload(slot::points, next.points.get().data(), 12 * pointCount, false);
    if (hasPointWidths(next)) {
        upload(slot::widths, next.widths.get().data(), 4 * pointCount, false);
    } else {
        const std::vector<float> widths(std::max<uint64_t>(pointCount, 1), defaultWidth);
        upload(slot::widths, widths.data(), 4 * widths.size(), false);
    }
    // These buffers are dropped so that nothing made for the former strands is taken for the new
    // ones.
    for (const int released :
         {slot::scratch0, slot::scratch1, slot::scratch2, slot::madeWidths, slot::positions,
          slot::normals, slot::tangents, slot::sides, slot::fullPositions, slot::fullNormals,
          slot::fullTangents, slot::fullSides})
        releaseBuffer(released);
    ++uploadGeneration;
    strandDataSignature.clear();
    fieldsStamp = 0;
    lastRunSlot = -1;
}

// Lists the points of strands whose "_preview" value is below 1.5. The list stays empty when the
// channel is absent, has another length than the strand count, or hides nothing.
void LookEngine::updateShownPoints() {
    std::vector<uint32_t> shown;
    const std::vector<float>* preview = strands ? strands->strandChannel("_preview") : nullptr;
    if (preview && preview->size() == strands->strandCount()) {
        bool hidden = false;
        for (const float v : *preview)
            hidden = hidden || v >= 1.5f;
        if (hidden) {
            const std::vector<uint64_t>& offsets = strands->offsets.get();
            for (uint64_t s = 0; s < preview->size(); ++s) {
                // The negated comparison also skips a NaN strand, once another value has set
                // `hidden`.
                if (!((*preview)[s] < 1.5f))
                    continue;
                for (uint64_t p = offsets[s]; p < offsets[s + 1]; ++p)
                    shown.push_back(static_cast<uint32_t>(p));
            }
        }
    }
    // An unchanged list keeps its upload state, so it need not be sent again.
    if (shown != shownPoints) {
        shownPoints = std::move(shown);
        shownUploaded = 0;
    }
}

} // namespace velloran::gpu
