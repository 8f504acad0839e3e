/*
 * Reduces a group of strands to one curve and gives that curve its frames. The strands are
 * resampled to common stations, each station takes the median per coordinate, and the tip is then
 * moved outward and the curve resampled again. These steps share one SpineScratch: resampled must
 * be filled before the medians are taken, while values is overwritten by each median and again by
 * tipReach, so nothing may be kept there.
 */
#include "cards/strandGroupSpine.h"

#include "cards/detail/nanLastOrder.h"
#include "cards/quantile.h"
#include "cards/resampleGroupStrands.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <limits>

namespace velloran {

namespace {

// The median of one coordinate of every resampled strand at one station.
float medianAt(SpineScratch& scratch, std::size_t strandCount, std::size_t station,
               float Vec3f::*coordinate) {
    // The resampled points lie strand after strand, so the values of one station are
    // kSpineStations entries apart.
    scratch.values.resize(strandCount);
    for (std::size_t s = 0; s < strandCount; ++s)
        scratch.values[s] = scratch.resampled[s * kSpineStations + station].*coordinate;
    return quantile(scratch.values, 0.5f);
}

// How far past the spine's tip the strands reach along its last segment: the 0.9 quantile from
// 10 strands on, else the farthest.
float tipReach(const StrandSet& strands, const std::vector<uint64_t>& group, const Vec3f& tip,
               const Vec3f& direction, std::vector<float>& values) {
    values.clear();
    for (uint64_t s : group) {
        const uint64_t count = strands.strandPointCount(s);
        if (count > 0)
            values.push_back(dot(strands.strandPoints(s)[count - 1] - tip, direction));
    }
    // Minus infinity fails the caller's test on the reach, so a group without any strand point is
    // never extended.
    if (values.empty())
        return -std::numeric_limits<float>::infinity();
    // The switch goes by the size of the group, which also counts strands without points.
    if (group.size() >= 10)
        return quantile(values, 0.9f);
    float farthest = values.front();
    for (float v : values)
        farthest = detail::nanLastMax(farthest, v);
    return farthest;
}

} // namespace

void spineOfResampledGroup(const StrandSet& strands, const std::vector<uint64_t>& group,
                           SpineScratch& scratch, std::vector<Vec3f>& spine) {
    const std::size_t n = group.size();
    spine.resize(kSpineStations);
    for (std::size_t j = 0; j < kSpineStations; ++j)
        spine[j] = {medianAt(scratch, n, j, &Vec3f::x), medianAt(scratch, n, j, &Vec3f::y),
                    medianAt(scratch, n, j, &Vec3f::z)};
    const float length = polylineLength(spine.data(), spine.size());
    // A spine collapsed to a point has no usable tip direction. The negated test stops a NaN
    // length too.
    if (!(length > 1e-9f))
        return;
    const Vec3f tip = spine[kSpineStations - 1];
    const Vec3f direction = normalized(tip - spine[kSpineStations - 2]);
    const float reach = tipReach(strands, group, tip, direction, scratch.values);
    // Strands that end slightly short of the tip still extend it. For a length of 10 the limit is
    // -0.05: a reach of -0.04 adds -0.04 + 0.1 = 0.06, so the added segment never points
    // backwards.
    if (!(reach > -0.005f * length))
        return;
    // The resampling writes into spine, so its input has to be a separate copy. It spreads the 33
    // stations anew over the 34 points, which shifts the inner stations towards the tip as well.
    scratch.extended.assign(spine.begin(), spine.end());
    scratch.extended.push_back(tip + direction * (reach + 0.01f * length));
    resamplePolylineInto(scratch.extended.data(), scratch.extended.size(), spine.data(),
                         kSpineStations, 1.0f);
}

void strandGroupSpineInto(const StrandSet& strands, const std::vector<uint64_t>& group,
                          SpineScratch& scratch, std::vector<Vec3f>& spine) {
    resampleGroupStrands(strands, group, kSpineStations, scratch.resampled);
    spineOfResampledGroup(strands, group, scratch, spine);
}

std::vector<Vec3f> strandGroupSpine(const StrandSet& strands, const std::vector<uint64_t>& group) {
    SpineScratch scratch;
    std::vector<Vec3f> spine;
    strandGroupSpineInto(strands, group, scratch, spine);
    return spine;
}

Vec3f spineUp(const Vec3f& root, const ScalpMesh* scalp) {
    if (scalp == nullptr || scalp->triangles().empty())
        return {0.0f, 1.0f, 0.0f};
    return scalp->closestPoint(root, std::numeric_limits<float>::infinity()).normal;
}

void spineFramesInto(const std::vector<Vec3f>& spine, const Vec3f& up,
                     std::vector<StrandFrame>& frames) {
    const Vec3f tangent = normalized(spine[1] - spine[0]);
    // Removes the part of up that runs along the tangent. For up (0, 1, 0) and tangent (0.6, 0.8,
    // 0) this leaves (-0.48, 0.36, 0), normalised to (-0.8, 0.6, 0). When the two are nearly
    // parallel almost nothing is left, and normalising it would give an unreliable direction.
    Vec3f normal = up - tangent * dot(up, tangent);
    normal = length(normal) < 1e-4f ? anyPerpendicular(tangent) : normalized(normal);
    computeStrandFrames(spine.data(), spine.size(), normal, frames);
}

std::vector<StrandFrame> spineFrames(const std::vector<Vec3f>& spine, const ScalpMesh* scalp) {
    std::vector<StrandFrame> frames;
    spineFramesInto(spine, spineUp(spine[0], scalp), frames);
    return frames;
}

} // namespace velloran
