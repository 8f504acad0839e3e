/*
 * Bends strands of x near the seam toward the shapes of nearby strands of y. blendSeam indexes the
 * roots of the strands of y that may serve, then runs bend over x in parallel, each task writing
 * one strand of out.
 */
#include "operators/blendSeam.h"

#include "mesh/PointIndex.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace velloran {

namespace {

constexpr std::size_t neighbourCount = 4;

// The strands of y that may shape a strand across the seam, by root.
struct SeamCandidates {
    // Maps a point of roots back to its strand in y, since skipped strands leave gaps: if strand 0
    // is skipped, point 0 is strand 1.
    std::vector<uint32_t> strands;
    PointIndex roots;
};

SeamCandidates seamCandidates(const StrandSet& y) {
    const std::vector<float>* preview = y.strandChannel("_preview");
    SeamCandidates candidates;
    std::vector<Vec3f> roots;
    for (uint64_t s = 0; s < y.strandCount(); ++s) {
        // A strand without a preview value is kept; the negated test also drops a NaN.
        if (y.strandPointCount(s) < 2 ||
            (preview && s < preview->size() && !((*preview)[s] >= 0.5f)))
            continue;
        roots.push_back(y.strandPoints(s)[0]);
        candidates.strands.push_back(static_cast<uint32_t>(s));
    }
    candidates.roots = PointIndex(roots);
    return candidates;
}

// Per thread, grown on demand, so strands allocate nothing once warm.
struct SeamScratch {
    std::vector<Vec3f> sum;
    std::vector<Vec3f> neighbour;
};

struct SeamPass {
    const StrandSet& x;
    const StrandSet& y;
    const SeamCandidates& candidates;
    float blend;
    float match;
    StrandSet& out;
    uint64_t firstStrand;

    void bend(uint64_t i) const {
        const uint64_t n = x.strandPointCount(i);
        if (n < 2)
            return;
        const Vec3f* p = x.strandPoints(i);
        const Vec3f r = p[0];
        std::size_t found[neighbourCount];
        float distancesSquared[neighbourCount];
        const std::size_t k = candidates.roots.nearest(r, neighbourCount, found, distancesSquared);
        if (k == 0)
            return;
        const float d = std::sqrt(distancesSquared[0]);
        // Also leaves when blend is zero or NaN, before the division by it.
        if (!(d < blend))
            return;
        const float t = 1.0f - d / blend;
        // With match 1, a root at half of blend has t = 0.5 and w = 2 * 0.125 = 0.25; at distance
        // 0, w is 0.5.
        const float w = (3.0f - 2.0f * t) * (match * 0.5f * t * t);
        thread_local SeamScratch scratch;
        scratch.sum.assign(n, Vec3f{0.0f, 0.0f, 0.0f});
        scratch.neighbour.resize(n);
        float wsum = 0.0f;
        for (std::size_t j = 0; j < k; ++j) {
            const uint32_t s = candidates.strands[found[j]];
            resamplePolylineInto(y.strandPoints(s), y.strandPointCount(s), scratch.neighbour.data(),
                                 n, 1.0f);
            // The small term keeps the weight finite for coinciding roots: with blend 1 and
            // distance 0 it is 10000.
            const float wj = 1.0f / (1e-4f * blend * blend + distancesSquared[j]);
            // Subtracting the neighbour's root leaves its shape alone, which is later laid on r.
            const Vec3f q0 = scratch.neighbour[0];
            for (uint64_t m = 0; m < n; ++m)
                scratch.sum[m] += (scratch.neighbour[m] - q0) * wj;
            wsum += wj;
        }
        if (!(wsum > 0.0f))
            return;
        Vec3f* o = out.mutableStrandPoints(firstStrand + i);
        // Starts at 1 so the root stays in place.
        for (uint64_t m = 1; m < n; ++m)
            o[m] = p[m] + ((scratch.sum[m] / wsum + r) - p[m]) * w;
    }
};

} // namespace

void blendSeam(const StrandSet& x, const StrandSet& y, float blend, float match, StrandSet& out,
               uint64_t firstStrand) {
    const SeamCandidates candidates = seamCandidates(y);
    if (candidates.roots.empty())
        return;
    const SeamPass pass{x, y, candidates, blend, match, out, firstStrand};
    parallelFor(
        0, x.strandCount(), [&](std::size_t i) { pass.bend(i); }, 256);
}

} // namespace velloran
