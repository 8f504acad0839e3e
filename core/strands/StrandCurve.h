#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <vector>

namespace velloran {

// A strand's points with unit tangents, normals carried from point to point by the minimal
// rotation (no twist of their own) and cumulative arc lengths, for frames at any arc length.
class StrandCurve {
public:
    StrandCurve() = default;
    // Copies the count points; the first normal is `reference` made perpendicular to the first
    // tangent (anyPerpendicular of it when they are parallel).
    StrandCurve(const Vec3f* points, std::size_t count, const Vec3f& reference);

    // Rebuilds the curve for other points, keeping the arrays' capacity.
    void assign(const Vec3f* points, std::size_t count, const Vec3f& reference);

    // Position, unit tangent and unit normal at arc length s. Past the tip the last frame, the
    // position moved on along the last tangent; before the root the same backwards when
    // extrapolateBeforeRoot is set, else the root. Requires at least 2 points.
    void evaluate(float s, Vec3f& position, Vec3f& tangent, Vec3f& normal,
                  bool extrapolateBeforeRoot) const;

    std::vector<Vec3f> points;
    std::vector<Vec3f> tangents;
    std::vector<Vec3f> normals;
    std::vector<float> arcLengths;
};

} // namespace velloran
