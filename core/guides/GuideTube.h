#pragma once

#include "guides/ProfilePoint.h"
#include "guides/TubeSpec.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

struct TubeProfile;

// A TubeSpec swept along one guide, with the cross-section axes worked out at every point.
// Derived data, built per guide (often in parallel) and never stored. The profile point (x, y)
// at guide point i is points[i] + x * across[i] + y * perp[i].
struct GuideTube {
    TubeSpec spec;
    std::vector<Vec3f> points; // the guide's; empty for fewer than two
    std::vector<Vec3f> across; // per point, the x axis scaled to the half-width
    std::vector<Vec3f> perp;   // per point, the y axis scaled to the half-height
    Vec3f rootAcross;          // across[0] until setUp turns it
    Vec3f rootPerp;            // perp[0] until setUp turns it
    Vec3f rootAxis;            // unit normal of the root cross-section: the first tangent
    float rootRadius = 0.0f;   // half-width at the root
    float rootHeight = 0.0f;   // half-height at the root
    // Share of the guide, 0.001 to 1, over which a strand starting off the root converges onto
    // the tube.
    float rootBlend = 1.0f;

    GuideTube() = default;
    // The spec swept along the points with rotation-minimising frames from `up`; every width is
    // multiplied by scale. Fewer than two points give an empty tube.
    GuideTube(const Vec3f* points, std::size_t count, const Vec3f& up, const TubeSpec& spec,
              float scale);

    // The point at share t of the guide (clamped to [0, 1], following the point index) and
    // profile coordinates (x, y). Requires points.
    Vec3f pointAt(float t, float x, float y) const;
    // Profile coordinates of p in the root cross-section; *axial (when given) receives its
    // distance along rootAxis. Requires points.
    ProfilePoint localCoords(const Vec3f& p, float* axial = nullptr) const;
    // Turns the root cross-section minimally so it lies across the direction. Ignores an empty
    // tube, a zero, infinite or NaN direction and one nearly opposite the root axis.
    void setUp(const Vec3f& direction);

    const TubeProfile& outline() const;
    const std::vector<uint64_t>& corners() const;
    // Depth of a profile point: 1 at the pole, 0 on the outline, negative outside.
    float radiusAt(float x, float y) const;
    // Distance of a profile point outside the cross-section of this aspect, in half-widths;
    // the box estimate once it exceeds limit.
    float insideWeight(float aspect, float x, float y, float limit) const;
    bool contains(float x, float y) const;
};

} // namespace velloran
