#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <span>

namespace velloran::detail {

// Mean of the points in doubles, each coordinate accumulated as the sum of p / n; the origin for
// no points.
inline std::array<double, 3> pointMean(std::span<const Vec3f> points) {
    const double n = points.empty() ? 1.0 : static_cast<double>(points.size());
    std::array<double, 3> mean{};
    for (const Vec3f& p : points) {
        mean[0] += p.x / n;
        mean[1] += p.y / n;
        mean[2] += p.z / n;
    }
    return mean;
}

} // namespace velloran::detail
