/*
 * Lays a StrandSet out as the flat per-curve and per-point arrays of a curves file, all within the
 * constructor. Counts, root UVs, colours, names and bounds are held here, while channel values
 * stay in the set and are looked up through the stored pointer on request. The parallel loops need
 * no locks because each index writes its own slot.
 */
#include "exchange/CurveArrays.h"

#include "mesh/ScalpMesh.h"
#include "strands/LookChannels.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cfloat>

namespace velloran {
namespace {

// Starts inside out, with min above max, so the first point replaces both ends and merging an
// untouched box changes nothing.
struct Bounds {
    Vec3f min{FLT_MAX, FLT_MAX, FLT_MAX};
    Vec3f max{-FLT_MAX, -FLT_MAX, -FLT_MAX};

    // NaN coordinates never enter.
    void extend(const Vec3f& lo, const Vec3f& hi) {
        // A comparison with NaN is false, so the old limit is kept; testing min.x < lo.x and
        // falling back to lo.x would let NaN in.
        min.x = lo.x < min.x ? lo.x : min.x;
        min.y = lo.y < min.y ? lo.y : min.y;
        min.z = lo.z < min.z ? lo.z : min.z;
        max.x = hi.x > max.x ? hi.x : max.x;
        max.y = hi.y > max.y ? hi.y : max.y;
        max.z = hi.z > max.z ? hi.z : max.z;
    }
};

// Points per block of the parallel bounds; min and max do not depend on the split.
constexpr std::size_t boundsBlock = 1 << 16;

Bounds widenedBounds(const std::vector<Vec3f>& points, const std::vector<float>& widths) {
    // Rounds up: 65537 points make 2 blocks, the second holding a single point.
    const std::size_t blocks = (points.size() + boundsBlock - 1) / boundsBlock;
    std::vector<Bounds> partial(blocks);
    parallelFor(0, blocks, [&](std::size_t b) {
        const std::size_t begin = b * boundsBlock;
        const std::size_t end = std::min(points.size(), begin + boundsBlock);
        Bounds box;
        for (std::size_t i = begin; i < end; ++i) {
            const float h = 0.5f * (i < widths.size() ? widths[i] : 1.0f);
            const Vec3f& p = points[i];
            box.extend({p.x - h, p.y - h, p.z - h}, {p.x + h, p.y + h, p.z + h});
        }
        partial[b] = box;
    });
    Bounds total;
    for (const Bounds& box : partial)
        total.extend(box.min, box.max);
    return total;
}

} // namespace

CurveArrays::CurveArrays(const StrandSet& set, const ScalpMesh* scalp, int32_t flags)
    : strands(&set) {
    const uint64_t curves = set.strandCount();
    const std::vector<uint64_t>& offsets = set.offsets.get();
    // A curve without a pair of offsets keeps 0 points: offsets 0, 4, 9 with 3 curves give 4, 5,
    // 0.
    pointCounts.resize(curves, 0);
    for (uint64_t i = 0; i + 1 < offsets.size() && i < curves; ++i)
        pointCounts[i] = static_cast<int32_t>(offsets[i + 1] - offsets[i]);

    if (scalp && !scalp->cornerUvs().empty()) {
        // Filled for all curves first, so one past the roots array or with an invalid root keeps
        // (0, 0) and the array stays one entry per curve.
        rootUvs.assign(curves, {0.0f, 0.0f});
        const std::vector<StrandRoot>& roots = set.roots.get();
        const std::size_t withRoots = std::min<std::size_t>(curves, roots.size());
        parallelFor(
            0, withRoots,
            [&](std::size_t i) {
                if (scalp->isValidRoot(roots[i]))
                    rootUvs[i] = scalp->uvAt(roots[i]);
            },
            4096);
    }

    const bool visible = (flags & visibleColorsFlag) != 0;
    strandColors = visible ? strandVisibleColors(set) : strandHairColors(set);
    if (flags & pointColorsFlag)
        pointColors = visible ? pointVisibleColors(set) : pointHairColors(set);

    strandChannelNames = set.strandChannelNames();
    pointChannelNames = set.pointChannelNames();

    // Without points the box would still be inside out, so the members keep their defaults
    // instead.
    if ((flags & boundsFlag) && set.pointCount() > 0) {
        const Bounds box = widenedBounds(set.points.get(), set.widths.get());
        boundsMin = box.min;
        boundsMax = box.max;
    }
}

const std::vector<float>* CurveArrays::strandChannel(const std::string& name) const {
    if (!strands)
        return nullptr;
    const std::vector<float>* values = strands->strandChannel(name);
    // A channel of the wrong length counts as absent, so the result can be indexed by curve
    // without a further check.
    return values && values->size() == pointCounts.size() ? values : nullptr;
}

const std::vector<float>* CurveArrays::pointChannel(const std::string& name) const {
    if (!strands)
        return nullptr;
    const std::vector<float>* values = strands->pointChannel(name);
    return values && values->size() == strands->pointCount() ? values : nullptr;
}

} // namespace velloran
