/*
 * Rotates a strand's points in place about an axis held as 32 samples, by an angle that grows from
 * root to tip. twistStrand reads the axis through pointAt and takes its length from lengths, so
 * measure has to run once the points are filled and before a strand is turned. Strand and axis are
 * matched by share of point index, so point k of n turns about the axis at k / (n - 1).
 */
#include "operators/twistStrand.h"

#include "graph/ScalarField.h"
#include "operators/ProfileTable.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/mathConstants.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// One sample spacing, 1/31, either side of a point for the axis's local direction.
constexpr float kTangentReach = 0.032258064f;

} // namespace

Vec3f TwistAxisSamples::pointAt(std::size_t a, float t) const {
    const Vec3f* s = points.data() + a * kTwistAxisSamples;
    const float x = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(kTwistAxisSamples - 1);
    // Capping the segment at 30 keeps s[h + 1] inside this axis: t = 1 gives x = 31, h = 30 and a
    // fraction of 1, the last sample. A NaN fails the comparison and is not cast to an index.
    const std::size_t h =
        x > 0.0f ? std::min(static_cast<std::size_t>(x), kTwistAxisSamples - 2) : 0;
    return s[h] + (s[h + 1] - s[h]) * (x - static_cast<float>(h));
}

void TwistAxisSamples::measure() {
    lengths.resize(points.size() / kTwistAxisSamples);
    for (std::size_t a = 0; a < lengths.size(); ++a)
        lengths[a] = polylineLength(points.data() + a * kTwistAxisSamples, kTwistAxisSamples);
}

void twistStrand(StrandSet& strands, uint64_t i, int64_t axis, const TwistAxisSamples& axes,
                 const ScalarField& turns, const ProfileTable& profile) {
    const uint64_t n = strands.strandPointCount(i);
    if (n < 2 || axis < 0)
        return;
    const auto a = static_cast<std::size_t>(axis);
    // With 0.5 turns and an axis of length 2 this is 2 pi: a full turn at the tip where the
    // profile is 1.
    const float total = turns.atStrand(strands, i) * kTwoPi * axes.lengths[a];
    if (total == 0.0f)
        return;
    Vec3f* p = strands.mutableStrandPoints(i);
    for (uint64_t k = 1; k < n; ++k) {
        const float f = static_cast<float>(k) / static_cast<float>(n - 1);
        const Vec3f center = axes.pointAt(a, f);
        // At the ends the window is cut to one side, so the tip takes its direction from the last
        // spacing alone.
        const Vec3f tangent = axes.pointAt(a, std::min(1.0f, f + kTangentReach)) -
                              axes.pointAt(a, std::max(0.0f, f - kTangentReach));
        const float reach = length(tangent);
        // Samples that coincide give no direction to divide by, so the point stays where it is.
        if (reach < 1e-8f)
            continue;
        const Vec3f u = tangent / reach;
        const float theta = profile.at(k, n) * f * total;
        const auto c = static_cast<float>(std::cos(static_cast<double>(theta)));
        const auto s = static_cast<float>(std::sin(static_cast<double>(theta)));
        const Vec3f v = p[k] - center;
        // Rodrigues' rotation formula, which needs u at unit length.
        p[k] = center + v * c + cross(u, v) * s + u * (dot(u, v) * (1.0f - c));
    }
}

} // namespace velloran
