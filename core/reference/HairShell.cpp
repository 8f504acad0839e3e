/*
 * Answers whether a point lies in an occupied voxel and how full the grid is, reading the byte
 * array without changing it.
 */
#include "reference/HairShell.h"

#include <cmath>

namespace velloran {

bool HairShell::contains(const Vec3f& p) const {
    const auto cell = [this](float value, float start) {
        // The floor matters below the origin: -0.5 voxels gives -1 and is rejected, where a bare
        // cast would give 0.
        return static_cast<int64_t>(std::floor((value - start) / voxelSize));
    };
    const int64_t x = cell(p.x, origin.x), y = cell(p.y, origin.y), z = cell(p.z, origin.z);
    if (x < 0 || y < 0 || z < 0 || x >= countX || y >= countY || z >= countZ)
        return false;
    return occupied[static_cast<std::size_t>(x + countX * (y + countY * z))] != 0;
}

float HairShell::occupiedFraction() const {
    if (occupied.empty())
        return 0.0f;
    std::size_t set = 0;
    for (const uint8_t v : occupied)
        set += v != 0;
    return static_cast<float>(static_cast<double>(set) / static_cast<double>(occupied.size()));
}

} // namespace velloran
