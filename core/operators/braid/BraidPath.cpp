/*
 * Turns a guide into a path that strands can be laid along, and answers lookups on it.
 * buildBraidPath resamples the guide, finds an up direction at its root, carries frames along from
 * there and tabulates the weave position. Each lookup converts its argument to a fractional point
 * index, which works only because the points are evenly spaced and at least two.
 */
#include "operators/braid/BraidPath.h"

#include "guides/Guide.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/detail/wholeToInt64.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

// Tries the root's own triangle, then the closest scalp point, then a direction made up from the
// first segment, so it needs two points. A face index beyond the mesh's triangles falls to the
// second choice.
Vec3f rootNormal(const Guide& guide, const std::vector<Vec3f>& points, const ScalpMesh* scalp) {
    if (scalp && guide.root.face >= 0 &&
        static_cast<std::size_t>(guide.root.face) < scalp->triangles().size())
        return scalp->normalAt(guide.root);
    if (scalp && !scalp->triangles().empty())
        return scalp->closestPoint(points[0], std::numeric_limits<float>::infinity()).normal;
    return anyPerpendicular(normalized(points[1] - points[0]));
}

// Sums the profile over arc length by trapezoids: with points 0.5 apart and rates 1 and 2 at the
// ends of a segment, the position grows by 0.75.
std::vector<float> weavePositions(const std::vector<Vec3f>& points, float length,
                                  const Ramp& profile) {
    if (isFlatRamp(profile) && profile.evaluate(0.0f) == 1.0f)
        return {};
    const std::size_t m = points.size();
    const float last = static_cast<float>(m - 1);
    const float seg = length / last;
    const auto rate = [&](std::size_t i) {
        // Negative profile values count as 0, so the tabulated position never runs backwards.
        return std::max(0.0f, profile.evaluate(static_cast<float>(i) / last));
    };
    std::vector<float> weave(m, 0.0f);
    for (std::size_t i = 1; i < m; ++i)
        weave[i] = weave[i - 1] + seg * 0.5f * (rate(i - 1) + rate(i));
    return weave;
}

} // namespace

bool isFlatRamp(const Ramp& ramp) {
    for (const RampKey& key : ramp.keys)
        if (!(key.value == ramp.keys.front().value))
            return false;
    return true;
}

std::optional<BraidPath> buildBraidPath(const Guide& guide, const ScalpMesh* scalp,
                                        const Ramp& crossingsProfile) {
    const std::size_t n = guide.points.size();
    if (n < 2)
        return std::nullopt;
    BraidPath path;
    path.points = resamplePolyline(guide.points.data(), n, std::max<std::size_t>(64, 4 * n), 1.0f);
    path.length = polylineLength(path.points.data(), path.points.size());
    // Written as a negation so that a NaN length is rejected too.
    if (!(path.length > 1e-6f))
        return std::nullopt;
    path.root = path.points[0];
    path.id = guide.id;
    const Vec3f normal = rootNormal(guide, path.points, scalp);
    const Vec3f t0 = normalized(path.points[1] - path.points[0]);
    // Only the part of the normal across the first segment is kept. A guide leaving straight along
    // the normal has almost nothing left to normalise, hence the fallback.
    Vec3f up = normal - t0 * dot(normal, t0);
    if (length(up) < 1e-4f)
        up = anyPerpendicular(t0);
    up = normalized(up);
    path.frames = strandFrames(path.points.data(), path.points.size(), up);
    path.weave = weavePositions(path.points, path.length, crossingsProfile);
    return path;
}

BraidPath::Place BraidPath::atPoint(float h) const {
    const auto last = static_cast<int64_t>(points.size()) - 2;
    // The index stops at the last segment so that point i + 1 exists. For 64 points, share 1 gives
    // h = 63, k = 62 and a fraction of 1, which is the last point with its own frame.
    const int64_t k = std::clamp<int64_t>(detail::floorToInt64(h), 0, last);
    const float frac = h - static_cast<float>(k);
    const auto i = static_cast<std::size_t>(k);
    return {points[i] + frac * (points[i + 1] - points[i]), &frames[frac < 0.5f ? i : i + 1]};
}

BraidPath::Place BraidPath::atShare(float q) const {
    return atPoint(static_cast<float>(points.size() - 1) * q);
}

BraidPath::Place BraidPath::atLength(float x) const {
    return atPoint(x / (length / static_cast<float>(points.size() - 1)));
}

float BraidPath::weaveAt(float x, const Ramp& crossingsProfile) const {
    if (weave.empty())
        return x;
    if (x >= length)
        return (x - length) * crossingsProfile.evaluate(1.0f) + weave.back();
    const float last = static_cast<float>(points.size() - 1);
    const float h = std::max(0.0f, x) / length * last;
    const int64_t k =
        std::clamp<int64_t>(detail::floorToInt64(h), 0, static_cast<int64_t>(points.size()) - 2);
    const auto i = static_cast<std::size_t>(k);
    return weave[i] + (h - static_cast<float>(k)) * (weave[i + 1] - weave[i]);
}

} // namespace velloran
