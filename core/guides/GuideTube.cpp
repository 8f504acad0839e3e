/*
 * Sweeps a tube cross-section along a guide and converts between profile coordinates and space.
 * The constructor works out scaled axes per point, which pointAt blends between neighbouring
 * points. localCoords goes the other way, but only at the root and with the separate root axes.
 * setUp turns those root axes alone, so after it localCoords and pointAt no longer share the same
 * root section.
 */
#include "guides/GuideTube.h"

#include "guides/TubeProfile.h"
#include "guides/detail/clampToUnit.h"
#include "guides/outlineQueries.h"
#include "strands/MinimalRotation.h"
#include "strands/StrandFrames.h"

#include <algorithm>
#include <cmath>

namespace velloran {

GuideTube::GuideTube(const Vec3f* guidePoints, std::size_t count, const Vec3f& up,
                     const TubeSpec& tubeSpec, float scale)
    : spec(tubeSpec) {
    if (count < 2)
        return;
    const std::vector<StrandFrame> frames = strandFrames(guidePoints, count, up);
    points.assign(guidePoints, guidePoints + count);
    across.resize(count);
    perp.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // At least two points are certain here, so the division by count - 1 is never by zero.
        const float s = static_cast<float>(i) / static_cast<float>(count - 1);
        const TubeSample section = spec.sample(s);
        const float w = section.width * scale;
        const float c = std::cos(section.twist);
        const float sn = std::sin(section.twist);
        const StrandFrame& f = frames[i];
        // The twist turns both axes within the plane of normal and binormal. At a quarter turn
        // across lies along the binormal and perp along the negative normal, so they stay
        // perpendicular.
        across[i] = w * (c * f.normal + sn * f.binormal);
        perp[i] = w * section.aspect * (c * f.binormal - sn * f.normal);
    }
    rootAcross = across[0];
    rootPerp = perp[0];
    rootAxis = frames[0].tangent;
    const TubeSample root = spec.sample(0.0f);
    rootRadius = root.width * scale;
    rootHeight = rootRadius * root.aspect;

    // This local hides the length function, hence the qualified call in the loop.
    float length = 0.0f;
    for (std::size_t i = 1; i < count; ++i)
        length += velloran::length(points[i] - points[i - 1]);
    // With root half-sizes 0.5 and 0.25 the reach is 1.5, so a guide of length 10 gets a blend of
    // 0.15. A guide no longer than its reach, or of zero length, keeps the default of 1.
    const float reach = 3.0f * std::max(rootRadius, rootHeight);
    if (length > 0.0f && length > reach)
        rootBlend = std::max(reach / length, 0.001f);
}

Vec3f GuideTube::pointAt(float t, float x, float y) const {
    const std::size_t n = points.size();
    const float d = static_cast<float>(n - 1) * detail::clampToUnit(t);
    // The cap at n - 2 keeps k + 1 in range: with 5 points, t = 1 gives d = 4, k = 3 and f = 1,
    // which is the last point.
    const std::size_t k = std::min(n - 2, static_cast<std::size_t>(std::floor(d)));
    const float f = d - static_cast<float>(k);
    const auto at = [&](std::size_t j) { return points[j] + x * across[j] + y * perp[j]; };
    if (f == 0.0f)
        return at(k);
    return (1.0f - f) * at(k) + f * at(k + 1);
}

ProfilePoint GuideTube::localCoords(const Vec3f& p, float* axial) const {
    const Vec3f d = p - points[0];
    const float e = dot(d, rootAxis);
    if (axial)
        *axial = e;
    const Vec3f q = d - e * rootAxis;
    // The axes carry the half-sizes as their lengths, so dividing by the squared length gives 1 at
    // the half-width. The floor turns a zero-width axis into coordinate 0 instead of a division by
    // zero.
    return {dot(q, rootAcross) / std::max(lengthSquared(rootAcross), 1e-20f),
            dot(q, rootPerp) / std::max(lengthSquared(rootPerp), 1e-20f)};
}

void GuideTube::setUp(const Vec3f& direction) {
    if (points.empty())
        return;
    const float len = length(direction);
    // Written as a negated comparison so that a NaN length is rejected too.
    if (!(len > 1e-12f) || std::isinf(len))
        return;
    const Vec3f u = direction / len;
    // Near opposite directions have no single smallest rotation between them.
    if (dot(u, rootAxis) < -0.9999f)
        return;
    // Must be built before rootAxis is overwritten below, as it starts from the old axis.
    const MinimalRotation turn(rootAxis, u);
    rootAcross = turn.apply(rootAcross);
    rootPerp = turn.apply(rootPerp);
    rootAxis = u;
}

const TubeProfile& GuideTube::outline() const { return spec.profile(); }

const std::vector<uint64_t>& GuideTube::corners() const { return outline().corners; }

float GuideTube::radiusAt(float x, float y) const {
    return outlineDepth(outline(), spec.isRound(), x, y);
}

float GuideTube::insideWeight(float aspect, float x, float y, float limit) const {
    return outlineDistanceOutside(outline(), spec.isRound(), aspect, x, y, limit);
}

// A point exactly on the outline has depth 0 and counts as contained.
bool GuideTube::contains(float x, float y) const { return radiusAt(x, y) >= 0.0f; }

} // namespace velloran
