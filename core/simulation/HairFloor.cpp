/*
 * Gives the hair grid its view of the scalp: a plane per cell to test points against, and a
 * collider to push them out. sampleFloor records the closest scalp point for each active cell, and
 * belowFloor blends the records of the eight cells around a point. makeFloorCollider derives all
 * of its distances from the scalp's diagonal, so they scale with the model.
 */
#include "simulation/HairFloor.h"

#include "mesh/CollisionProbe.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "strands/parallelFor.h"

#include <cmath>

namespace velloran {

// The weights are trilinear. A corner outside the active blocks makes the answer true at once,
// whatever the other corners say.
bool HairGrid::belowFloor(const std::vector<FloorCell>& floorCells, double missingCells,
                          float threshold, const Vec3f& point) const {
    std::array<int64_t, 3> c{};
    std::array<double, 3> f{};
    locate(point, c, f);
    const auto missing = static_cast<float>(cellSize * missingCells);
    float sum = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const int64_t x = c[0] + (corner & 1), y = c[1] + ((corner >> 1) & 1),
                      z = c[2] + ((corner >> 2) & 1);
        const int64_t cell = cellIndex(x, y, z);
        if (cell < 0)
            return true;
        const FloorCell& floor = floorCells[static_cast<std::size_t>(cell)];
        // Distance of the point itself to the cell's plane: a lattice point 2 above the floor and
        // a point 0.5 further along the normal give 2.5. A cell without a record counts as
        // missingCells cells above the floor.
        const float value = floor.valid
                                ? dot(point - cellPosition(x, y, z), floor.normal) + floor.distance
                                : missing;
        const double wx = (corner & 1) ? f[0] : 1.0 - f[0];
        const double wy = (corner & 2) ? f[1] : 1.0 - f[1];
        const double wz = (corner & 4) ? f[2] : 1.0 - f[2];
        sum += static_cast<float>(wy * wx * wz) * value;
    }
    return sum < threshold;
}

std::vector<FloorCell> sampleFloor(const HairGrid& grid, const ScalpMesh* scalp,
                                   double scalpDiagonal, double band) {
    // Written as a negated comparison so that a NaN diagonal is turned down too.
    if (!scalp || !(scalpDiagonal > 0.0))
        return {};
    std::vector<FloorCell> cells(grid.cellCount());
    const auto maxDistance = static_cast<float>(band * grid.cellSize);
    parallelFor(
        0, grid.blocks.size(),
        [&](std::size_t b) {
            for (int64_t local = 0; local < 64; ++local) {
                const auto cell = static_cast<int64_t>(b) * 64 + local;
                const std::array<int64_t, 3> xyz = grid.cellCoords(cell);
                const Vec3f p = grid.cellPosition(xyz[0], xyz[1], xyz[2]);
                const SurfacePoint closest = scalp->closestPoint(p, maxDistance);
                // No scalp point within the band: the record stays all zero and invalid.
                if (closest.location.face == -1)
                    continue;
                cells[static_cast<std::size_t>(cell)] = {dot(p - closest.position, closest.normal),
                                                         closest.normal, true};
            }
        },
        4);
    return cells;
}

bool FloorCollider::pushOut(Vec3f& point, CollisionHint& hint) const {
    CollisionProbe probe;
    probe.lateralLimit = lateralLimit;
    probe.exact = true;
    return collider.pushOut(point, near, far, reach, hint, &probe);
}

FloorCollider makeFloorCollider(std::shared_ptr<const ScalpMesh> scalp, float scalpDiagonal) {
    FloorCollider floor;
    if (!scalp || scalp->triangles().empty() || !(scalpDiagonal > 0.0f))
        return floor;
    const float d = scalpDiagonal;
    // Rounding to a power of two keeps the cell steady under small changes of size: diagonals of
    // 100 and 110 both give 0.5.
    const float fieldCell = std::exp2(std::round(std::log2(d / 256.0f)));
    floor.near = d / 2048.0f;
    floor.far = d / 8.0f;
    // Slightly more than far; for a diagonal of 100, far is 12.5 and reach about 12.5125.
    floor.reach = std::max(d / 32.0f, d / 8.0f) * 1.001f + 1e-6f;
    floor.lateralLimit = 2.0f * fieldCell;
    DistanceFieldOptions options;
    options.cellSize = fieldCell;
    options.narrowBandCells = static_cast<int32_t>(std::ceil((d / 32.0f) / fieldCell)) + 4;
    floor.collider = MeshCollider(std::move(scalp), floor.near, floor.far, floor.reach, options);
    return floor;
}

} // namespace velloran
