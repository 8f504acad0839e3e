/*
 * Copies all axes first, then blends each in parallel from that copy alone, so the result depends
 * on neither the order of the clumps nor the number of threads. The anchors, and axisStrands when
 * given, must match axes index for index.
 */
#include "operators/clump/copyNeighbourShapes.h"

#include "mesh/PointIndex.h"
#include "operators/clump/axisStrands.h"
#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

namespace {

// The parameter's hard limit.
constexpr int64_t kMostNeighbours = 8;

} // namespace

void copyNeighbourShapes(std::vector<ClumpAxis>& axes, const std::vector<Vec3f>& anchors,
                         float amount, int64_t neighbours,
                         const std::vector<uint32_t>* axisStrands) {
    const std::size_t count = axes.size();
    // The negated test also turns away a NaN amount.
    if (!(amount > 0.0f) || count < 2)
        return;
    // 5 clumps with neighbours at 12 give min(4, 8) = 4.
    const auto k = static_cast<std::size_t>(std::min<int64_t>(
        static_cast<int64_t>(count) - 1, std::clamp<int64_t>(neighbours, 1, kMostNeighbours)));
    const PointIndex index(anchors);
    const std::vector<ClumpAxis> before = axes;
    const auto hasAxis = [&](std::size_t c) {
        return !axisStrands || (*axisStrands)[c] != kNoAxisStrand;
    };
    parallelFor(
        0, count,
        [&](std::size_t c) {
            if (!hasAxis(c))
                return;
            std::size_t found[kMostNeighbours + 1];
            float distances[kMostNeighbours + 1];
            // One more than k, as the clump's own anchor is normally among the nearest and is
            // skipped below. Clumps without an axis take up places too, so the mean may cover
            // fewer than k.
            const std::size_t n = index.nearest(anchors[c], k + 1, found, distances);
            ClumpAxis mean{};
            std::size_t used = 0;
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t other = found[j];
                if (other == c || !hasAxis(other))
                    continue;
                for (std::size_t p = 0; p < kAxisPoints; ++p)
                    mean[p] += before[other][p] - before[other][0];
                ++used;
            }
            if (used == 0)
                return;
            const ClumpAxis& own = before[c];
            for (std::size_t p = 0; p < kAxisPoints; ++p) {
                const Vec3f relative = own[p] - own[0];
                const Vec3f shared = mean[p] / static_cast<float>(used);
                // Point 0 is relative to itself, so the root stays put. At amount 0.5, a relative
                // z of 2 and a shared one of 4 give 3.
                axes[c][p] = own[0] + relative + (shared - relative) * amount;
            }
        },
        16);
}

} // namespace velloran
