#pragma once

#include "guides/FlowField.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace velloran::testkit {

// Points round each sink of the field across its normal, in `directions` directions: `ulps`
// either side of its radius one ulp apart, then at each multiple of the radius in `beyond`.
inline std::vector<Vec3f> sinkEdgePoints(const FlowField& field, int directions, int ulps,
                                         const std::vector<float>& beyond) {
    std::vector<Vec3f> points;
    for (std::size_t s = 0; s < field.sinkPositions().size(); ++s) {
        const Vec3f& centre = field.sinkPositions()[s];
        const float radius = field.sinkRadii()[s];
        const Vec3f t1 = normalized(anyPerpendicular(field.sinkNormals()[s]));
        const Vec3f t2 = cross(field.sinkNormals()[s], t1);
        for (int k = 0; k < directions; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(directions);
            const Vec3f along = std::cos(a) * t1 + std::sin(a) * t2;
            float x = radius;
            for (int step = 0; step < ulps; ++step)
                x = std::nextafter(x, 0.0f);
            for (int step = 0; step < 2 * ulps; ++step, x = std::nextafter(x, 2.0f * radius))
                points.push_back(centre + along * x);
            for (const float multiple : beyond)
                points.push_back(centre + along * (multiple * radius));
        }
    }
    return points;
}

} // namespace velloran::testkit
