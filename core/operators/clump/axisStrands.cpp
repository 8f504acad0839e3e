/*
 * Chooses for each centre the strand whose shape its clump follows, then turns those strands into
 * axes. A first parallel pass lets each strand bid for the centre it was assigned to, and the
 * nearest one wins. Centres left without a bid then take the nearest usable strand, except under
 * feather grouping. axesFromStrands runs afterwards on the resulting list.
 */
#include "operators/clump/axisStrands.h"

#include "mesh/PointIndex.h"
#include "operators/clump/ClumpCenters.h"
#include "operators/clump/ClumpSearch.h"
#include "operators/clump/strandValues.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <atomic>
#include <bit>
#include <memory>

namespace velloran {

namespace {

// Above the claim of any finite distance, so the first such bid always replaces it.
constexpr uint64_t kUnclaimed = std::numeric_limits<uint64_t>::max();

// Non-negative floats order like their bit patterns, so (distance bits << 32) | index orders
// by distance, then by index.
uint64_t claim(float distanceSquared, uint64_t strand) {
    // A squared distance of 1.0 (bits 0x3f800000) and strand 5 give 0x3f80000000000005. The strand
    // index must fit in 32 bits, or it would spill into the distance.
    return (uint64_t{std::bit_cast<uint32_t>(distanceSquared)} << 32) | strand;
}

void lower(std::atomic<uint64_t>& best, uint64_t value) {
    uint64_t current = best.load(std::memory_order_relaxed);
    // A failed exchange reloads `current`, so the loop ends once another thread has stored a value
    // as low. The lowest claim wins whatever the thread timing, which keeps the choice repeatable.
    while (value < current &&
           !best.compare_exchange_weak(current, value, std::memory_order_relaxed))
        ;
}

} // namespace

std::vector<uint32_t> axisStrands(const StrandSet& strands, const std::vector<Vec3f>& rootPositions,
                                  const std::vector<uint32_t>& assignment,
                                  const ClumpCenters& centers, bool featherGrouping) {
    const float* preview = previewValues(strands);
    // An axis needs at least two points to have a direction.
    const auto shapes = [&](uint64_t i) {
        return strands.strandPointCount(i) >= 2 && inPreview(preview, i);
    };
    const std::unique_ptr<std::atomic<uint64_t>[]> best(new std::atomic<uint64_t>[centers.size()]);
    for (std::size_t c = 0; c < centers.size(); ++c)
        best[c].store(kUnclaimed, std::memory_order_relaxed);
    parallelFor(
        0, strands.strandCount(),
        [&](std::size_t i) {
            const uint32_t c = assignment[i];
            if (c == kNoClump || !shapes(i))
                return;
            // Measures between the same points ClumpSearch used to assign the strand: true roots
            // for feathers, root positions and anchors otherwise.
            const float distance =
                featherGrouping ? lengthSquared(strands.strandPoints(i)[0] - centers.rootPoints[c])
                                : lengthSquared(rootPositions[i] - centers.anchors[c]);
            lower(best[c], claim(distance, i));
        },
        1024);
    std::vector<uint32_t> chosen(centers.size(), kNoAxisStrand);
    bool unclaimed = false;
    for (std::size_t c = 0; c < centers.size(); ++c) {
        const uint64_t value = best[c].load(std::memory_order_relaxed);
        if (value != kUnclaimed)
            chosen[c] = static_cast<uint32_t>(value & 0xffffffffu);
        else
            unclaimed = true;
    }
    if (featherGrouping || !unclaimed)
        return chosen;
    // Candidates come from all usable strands, whichever clump they joined, so two centres may end
    // up with the same axis strand.
    std::vector<uint32_t> candidates;
    std::vector<Vec3f> roots;
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        if (shapes(i)) {
            candidates.push_back(static_cast<uint32_t>(i));
            roots.push_back(rootPositions[i]);
        }
    const PointIndex index(std::move(roots));
    parallelFor(
        0, centers.size(),
        [&](std::size_t c) {
            if (chosen[c] != kNoAxisStrand)
                return;
            const std::size_t k = index.nearest(centers.anchors[c]);
            if (k != std::size_t(-1))
                chosen[c] = candidates[k];
        },
        256);
    return chosen;
}

void axesFromStrands(const StrandSet& strands, const std::vector<uint32_t>& axisStrands,
                     ClumpCenters& centers) {
    parallelFor(
        0, centers.size(),
        [&](std::size_t c) {
            const uint32_t strand = axisStrands[c];
            // Without a strand, every point of the axis sits at the centre's root.
            if (strand == kNoAxisStrand)
                centers.axes[c].fill(centers.rootPoints[c]);
            else
                centers.axes[c] =
                    resampledAxis(strands.strandPoints(strand), strands.strandPointCount(strand));
        },
        256);
}

} // namespace velloran
