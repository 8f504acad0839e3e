#pragma once

#include <vector>

namespace velloran {

// Thin-line strength and line angle per pixel of a raster.
struct RidgeMap {
    std::vector<float> strength; // 0 off lines and in the outermost rows and columns
    std::vector<float> angle;    // radians, the line's direction
};

// Lines from the Hessian of a (blurred) gray raster: strongly curved across, flat along, and
// clearly brighter or darker than both sides two pixels away.
RidgeMap ridgeMap(const std::vector<float>& image, int width, int height);

} // namespace velloran
