#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <span>
#include <vector>

namespace velloran::detail {

// Point counts on a grid of 48 cells along the longest extent of the points: how crowded the
// hair is around a place, for the bake's ambient occlusion.
struct DensityGrid {
    Vec3f min;
    Vec3f max;
    float cell = 1.0f;
    float meanCount = 1.0f; // of the occupied cells
    int32_t nx = 1;
    int32_t ny = 1;
    int32_t nz = 1;
    std::vector<float> counts; // x fastest, then y, then z; empty: no grid
};

// The grid of every finite point of the runs; without any, a grid without cells.
DensityGrid buildDensityGrid(std::span<const std::span<const Vec3f>> runs);

// The counts trilinearly interpolated between cell centres, 0 outside.
float sampleDensity(const DensityGrid& grid, const Vec3f& p);

// The mean density at 1 to 4 cells from p along d over the mean occupied count; 0 without
// cells.
float occlusionAlong(const DensityGrid& grid, const Vec3f& p, const Vec3f& d);

} // namespace velloran::detail
