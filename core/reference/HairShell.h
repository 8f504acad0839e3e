#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

// A voxel grid of where hair may be: cubic voxels from origin, occupied bytes indexed
// x + countX (y + countY z).
struct HairShell {
    Vec3f origin; // corner of voxel (0, 0, 0)
    float voxelSize = 1.0f;
    int32_t countX = 0;
    int32_t countY = 0;
    int32_t countZ = 0;
    std::vector<uint8_t> occupied; // 1 where hair may be

    // Whether p lies in an occupied voxel; false outside the grid (its far faces included).
    bool contains(const Vec3f& p) const;
    // The share of occupied voxels; 0 for an empty shell.
    float occupiedFraction() const;
};

} // namespace velloran
