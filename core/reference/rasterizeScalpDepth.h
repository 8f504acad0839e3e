#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

// Projected scalp vertices: pixel position, camera depth and whether the projection worked.
struct ProjectedVertices {
    std::vector<float> x, y, depth;
    std::vector<uint8_t> valid;
};

// Draws the triangles into a width x height depth buffer (the nearest perspective-correct
// depth wins; the caller fills it, normally with +infinity) and, when given, sets coverage to
// 1 where a triangle covers a pixel centre (1e-4 tolerance). Bands of bandHeight rows run in
// parallel with the grain; each writes only its rows. Triangles with an invalid vertex, off
// the grid or of no area are skipped.
void rasterizeScalpDepth(const ProjectedVertices& vertices,
                         const std::vector<std::array<int32_t, 3>>& triangles, int width,
                         int height, std::vector<float>& depth, std::vector<uint8_t>* coverage,
                         int bandHeight, int grain);

} // namespace velloran
