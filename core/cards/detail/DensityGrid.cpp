/*
 * Counts points into a uniform grid and reads the counts back as a smooth density.
 * buildDensityGrid takes the bounds in a first pass, because the cell size depends on them, and
 * counts in a second. sampleDensity blends the eight cells around a place, and occlusionAlong
 * averages four such samples along a direction. A grid with empty counts reads as density 0 in
 * both.
 */
#include "cards/detail/DensityGrid.h"

#include "strands/detail/wholeToInt64.h"

#include <algorithm>
#include <cmath>

namespace velloran::detail {

namespace {

bool isFinite(const Vec3f& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The extra cell holds the farthest point: at 48 cells from min it floors to index 48, which needs
// 49 cells. A flat axis gives 0 + 1 = 1.
int32_t cellsAlong(float extent, float cell) {
    // At most 49 cells for a finite grid; an overflowing extent (inf / inf) gives one cell.
    const float cells = std::ceil(extent / cell) + 1.0f;
    // Written as a negated test so that NaN, which fails every comparison, also takes this branch.
    if (!(cells >= 1.0f))
        return 1;
    return static_cast<int32_t>(std::min(cells, 64.0f));
}

} // namespace

DensityGrid buildDensityGrid(std::span<const std::span<const Vec3f>> runs) {
    DensityGrid grid;
    bool any = false;
    for (const std::span<const Vec3f> run : runs)
        for (const Vec3f& p : run) {
            if (!isFinite(p))
                continue;
            if (!any) {
                grid.min = grid.max = p;
                any = true;
                continue;
            }
            grid.min = {std::min(grid.min.x, p.x), std::min(grid.min.y, p.y),
                        std::min(grid.min.z, p.z)};
            grid.max = {std::max(grid.max.x, p.x), std::max(grid.max.y, p.y),
                        std::max(grid.max.z, p.z)};
        }
    if (!any)
        return grid;
    const Vec3f extent = grid.max - grid.min;
    // The floor keeps the cell above zero when all points coincide. Extents of 12, 6 and 0 give a
    // cell of 0.25 and 49, 25 and 1 cells.
    grid.cell = std::max({extent.x, extent.y, extent.z, 1e-6f}) / 48.0f;
    grid.nx = cellsAlong(extent.x, grid.cell);
    grid.ny = cellsAlong(extent.y, grid.cell);
    grid.nz = cellsAlong(extent.z, grid.cell);
    grid.counts.assign(static_cast<std::size_t>(grid.nx) * grid.ny * grid.nz, 0.0f);
    for (const std::span<const Vec3f> run : runs)
        for (const Vec3f& p : run) {
            if (!isFinite(p))
                continue;
            const int64_t x = floorToInt64((p.x - grid.min.x) / grid.cell);
            const int64_t y = floorToInt64((p.y - grid.min.y) / grid.cell);
            const int64_t z = floorToInt64((p.z - grid.min.z) / grid.cell);
            if (x < 0 || y < 0 || z < 0 || x >= grid.nx || y >= grid.ny || z >= grid.nz)
                continue;
            grid.counts[static_cast<std::size_t>(x + grid.nx * (y + grid.ny * z))] += 1.0f;
        }
    double occupied = 0.0;
    std::size_t cells = 0;
    for (const float count : grid.counts)
        if (count > 0.0f) {
            occupied += count;
            ++cells;
        }
    // Empty cells are left out so that the space around the hair does not dilute the mean: counts
    // 3, 1, 0, 0 give 2, not 1.
    grid.meanCount = cells > 0 ? static_cast<float>(occupied / static_cast<double>(cells)) : 1.0f;
    return grid;
}

float sampleDensity(const DensityGrid& grid, const Vec3f& p) {
    if (grid.counts.empty())
        return 0.0f;
    // Subtracting half a cell puts whole numbers at cell centres. A place 2.75 cells from min
    // becomes 2.25, so cell 2 weighs 0.75 and cell 3 weighs 0.25.
    const float f[3] = {(p.x - grid.min.x) / grid.cell - 0.5f,
                        (p.y - grid.min.y) / grid.cell - 0.5f,
                        (p.z - grid.min.z) / grid.cell - 0.5f};
    const int64_t limits[3] = {grid.nx, grid.ny, grid.nz};
    int64_t base[3];
    float frac[3];
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(f[a]))
            return 0.0f;
        base[a] = floorToInt64(f[a]);
        frac[a] = f[a] - static_cast<float>(base[a]);
    }
    float sum = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        int64_t cell[3];
        float weight = 1.0f;
        bool inside = true;
        for (int a = 0; a < 3; ++a) {
            // Bit a of the corner number picks the lower or upper cell on axis a; corner 5 steps
            // along x and z.
            const int64_t step = (corner >> a) & 1;
            cell[a] = base[a] + step;
            weight *= step != 0 ? frac[a] : 1.0f - frac[a];
            inside = inside && cell[a] >= 0 && cell[a] < limits[a];
        }
        // Missing corners add nothing and the other weights are not rescaled, so density fades out
        // across the border.
        if (inside)
            sum += weight * grid.counts[static_cast<std::size_t>(
                                cell[0] + grid.nx * (cell[1] + grid.ny * cell[2]))];
    }
    return sum;
}

float occlusionAlong(const DensityGrid& grid, const Vec3f& p, const Vec3f& d) {
    if (grid.counts.empty())
        return 0.0f;
    float sum = 0.0f;
    // The step is scaled by d, so the distances are 1 to 4 cells only when d has unit length.
    for (int k = 1; k <= 4; ++k)
        sum += sampleDensity(grid, p + (static_cast<float>(k) * grid.cell) * d);
    return sum / (4.0f * grid.meanCount);
}

} // namespace velloran::detail
