#pragma once

#include <array>
#include <cstdint>

namespace velloran {

// What all views say about the hair direction at one point: the sum of w n n^T over the plane
// normals n of the views that see it on hair, and how many (view, point) pairs saw it.
struct DirectionSample {
    std::array<double, 9> tensor{}; // row-major
    double weight = 0.0;            // the sum of the w
    int32_t views = 0;              // inside a working grid and unoccluded
    int32_t onHair = 0;
    int32_t offHair = 0;
};

} // namespace velloran
