#include "strands/Polyline.h"

namespace velloran {

float polylineLength(const Vec3f* points, std::size_t count) {
    float total = 0.0f;
    for (std::size_t i = 1; i < count; ++i)
        total += length(points[i] - points[i - 1]);
    return total;
}

} // namespace velloran
