/*
 * Reduces the leading strands of each clump to a short row of samples: mean position, mean width,
 * spread and reach. A first parallel pass finds how many samples each clump needs, a serial sum
 * turns these counts into offsets, and a second parallel pass fills the slices. Each task writes
 * only the slices of its own clumps, so no locking is needed. The grouping in clumps.order and
 * clumps.clumpOffsets has to be in place before the call.
 */
#include "display/detail/clumpSamples.h"

#include "display/ClumpSet.h"
#include "display/detail/strandChunks.h"
#include "display/resampleIndex.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <cmath>

namespace velloran::detail {

namespace {

// Clumps per task of the sample counts and of the samples.
constexpr uint64_t sampleCountGrain = 64;
constexpr uint64_t sampleGrain = 16;

} // namespace

void buildClumpSamples(ClumpSet& clumps, const StrandSet& strands, const Vec3f& center,
                       bool withWidths) {
    const uint64_t count = clumps.clumpCount();
    const uint64_t* offsets = strands.offsets.get().data();
    const Vec3f* points = strands.points.get().data();
    const float* widths = withWidths ? strands.widths.get().data() : nullptr;
    const auto readStrands = [&](uint64_t c) {
        return std::min(clumps.clumpSize(c), clumpSampleStrands);
    };
    clumps.sampleOffsets.assign(count + 1, 0);
    forStrandChunks(
        0, count,
        [&](uint64_t b, uint64_t e) {
            for (uint64_t c = b; c < e; ++c) {
                const uint32_t* run = clumps.order.data() + clumps.clumpOffsets[c];
                uint64_t most = 0;
                for (uint32_t s = 0; s < readStrands(c); ++s)
                    most = std::max(most, offsets[run[s] + 1] - offsets[run[s]]);
                // Stored one slot ahead so that the sum below works in place: counts 3 and 5 stand
                // as 0, 3, 5 and become the offsets 0, 3, 8.
                clumps.sampleOffsets[c + 1] = static_cast<uint32_t>(most);
            }
        },
        sampleCountGrain);
    for (uint64_t c = 0; c < count; ++c)
        clumps.sampleOffsets[c + 1] += clumps.sampleOffsets[c];
    const uint64_t total = clumps.sampleOffsets[count];
    // Zeroed even when the arrays are reused, because the second pass adds into centers, widths
    // and spread. Without widths sampleWidth stays 0.
    clumps.sampleCenters.assign(total, Vec3f{});
    clumps.sampleSpread.assign(total, 0.0f);
    clumps.sampleWidth.assign(total, 0.0f);
    clumps.sampleReach.assign(total, 0.0f);
    forStrandChunks(
        0, count,
        [&](uint64_t b, uint64_t e) {
            ResampleIndices indices;
            for (uint64_t c = b; c < e; ++c) {
                const uint32_t* run = clumps.order.data() + clumps.clumpOffsets[c];
                const uint64_t first = clumps.sampleOffsets[c];
                const uint64_t samples = clumps.sampleOffsets[c + 1] - first;
                Vec3f* mean = clumps.sampleCenters.data() + first;
                float* width = clumps.sampleWidth.data() + first;
                float* spread = clumps.sampleSpread.data() + first;
                uint32_t contributing = 0;
                for (uint32_t s = 0; s < readStrands(c); ++s) {
                    const uint64_t p = offsets[run[s] + 1] - offsets[run[s]];
                    if (p == 0)
                        continue;
                    ++contributing;
                    // Picks one of the strand's p points for each sample, so strands of different
                    // point counts can be averaged sample by sample.
                    const uint64_t* along = indices.of(samples, p);
                    for (uint64_t k = 0; k < samples; ++k) {
                        const uint64_t at = offsets[run[s]] + along[k];
                        mean[k] += points[at];
                        if (widths)
                            width[k] += widths[at];
                    }
                }
                // Here the clump has no samples either, as its longest strand read has no points;
                // leaving now avoids a division by zero.
                if (contributing == 0)
                    continue;
                const float m = static_cast<float>(contributing);
                for (uint64_t k = 0; k < samples; ++k) {
                    mean[k] = mean[k] / m;
                    width[k] /= m;
                }
                // A second walk over the same strands and indices, since deviations can only be
                // taken from the finished mean.
                for (uint32_t s = 0; s < readStrands(c); ++s) {
                    const uint64_t p = offsets[run[s] + 1] - offsets[run[s]];
                    if (p == 0)
                        continue;
                    const uint64_t* along = indices.of(samples, p);
                    for (uint64_t k = 0; k < samples; ++k)
                        spread[k] += lengthSquared(points[offsets[run[s]] + along[k]] - mean[k]);
                }
                for (uint64_t k = 0; k < samples; ++k) {
                    // The root of half the mean squared distance: two strands 1 to either side of
                    // the mean give sqrt(0.5 * 2 / 2), about 0.71.
                    spread[k] = std::sqrt(0.5f * spread[k] / m);
                    clumps.sampleReach[first + k] = length(mean[k] - center) + 2.0f * spread[k];
                }
            }
        },
        sampleGrain);
}

} // namespace velloran::detail
