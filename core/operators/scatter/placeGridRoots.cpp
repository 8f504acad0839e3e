/*
 * Lays one sample point per grid cell in UV space, finds the triangle under each, and turns the
 * hits into roots. Points are computed in parallel, then matched serially. Cells with a triangle
 * are thinned by a hash of their id, and the survivors go through the density and restriction test
 * in parallel. A cell's row-major index ties the steps together, giving its point, its location
 * and its id.
 */
#include "operators/scatter/placeGridRoots.h"

#include "mesh/ScalpMesh.h"
#include "operators/scatter/placedRoots.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velloran {

namespace {

constexpr double degenerateDeterminant = 1e-14;
constexpr double edgeTolerance = 1e-6;

struct Grid {
    int64_t rows;
    int64_t columns;
    uint64_t seed;

    uint64_t cellId(uint64_t k) const { return hashCombine(seed, k); }
};

std::array<float, 2> cellPoint(const Grid& grid, uint64_t k, float gridRandom) {
    const auto row = static_cast<float>(k / static_cast<uint64_t>(grid.columns));
    const auto column = static_cast<float>(k % static_cast<uint64_t>(grid.columns));
    const auto rows = static_cast<float>(grid.rows);
    const auto columns = static_cast<float>(grid.columns);
    float u = (column + 0.5f) / columns;
    float v = (row + 0.5f) / rows;
    // The offset is centred on zero: with 10 rows and gridRandom 1, v moves at most 0.05 either
    // way, half a cell. The constants 1 and 2 give u and v separate random values from one id.
    if (gridRandom > 0.0f) {
        const uint64_t id = grid.cellId(k);
        v += (unitFloat(hashCombine(id, uint64_t{2})) - 0.5f) * gridRandom / rows;
        u += (unitFloat(hashCombine(id, uint64_t{1})) - 0.5f) * gridRandom / columns;
    }
    return {u, v};
}

// The cells [lo, hi] a UV range spans, with one cell of margin, clamped to the grid; empty
// (lo > hi) when it lies off the grid or is not finite.
std::array<int64_t, 2> cellRange(float a, float b, float c, int64_t cells) {
    const double lo = std::min({a, b, c});
    const double hi = std::max({a, b, c});
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return {1, 0};
    const double n = static_cast<double>(cells);
    // Clamping before the multiplication keeps huge UVs from overflowing the integer conversion.
    // For 10 cells, a range of 0.32 to 0.48 gives cells 2 to 5; one wholly at 1.5 gives 14 to 9,
    // which is empty.
    const double first = std::max(std::floor(std::clamp(lo, -1.0, 2.0) * n) - 1.0, 0.0);
    const double last = std::min(std::floor(std::clamp(hi, -1.0, 2.0) * n) + 1.0, n - 1.0);
    return {static_cast<int64_t>(first), static_cast<int64_t>(last)};
}

// Serial in triangle order, so the first triangle covering a cell keeps it at any thread count.
void coverCells(const Grid& grid, const ScalpMesh& surface,
                const std::vector<std::array<float, 2>>& points,
                std::vector<StrandRoot>& locations) {
    const std::vector<ScalpMesh::Uv>& uvs = surface.cornerUvs();
    const std::size_t triangles = std::min(surface.triangles().size(), uvs.size() / 3);
    for (std::size_t i = 0; i < triangles; ++i) {
        const ScalpMesh::Uv& c0 = uvs[3 * i];
        const ScalpMesh::Uv& c1 = uvs[3 * i + 1];
        const ScalpMesh::Uv& c2 = uvs[3 * i + 2];
        const double s0 = c0[0], t0 = c0[1];
        const double s1 = c1[0] - s0, t1 = c1[1] - t0;
        const double s2 = c2[0] - s0, t2 = c2[1] - t0;
        const double det = t2 * s1 - s2 * t1;
        // Written as a negated comparison so that a NaN determinant is skipped too. The sign
        // doesn't matter, so mirrored UV triangles still cover cells.
        if (!(std::fabs(det) > degenerateDeterminant))
            continue;
        const auto columns = cellRange(c0[0], c1[0], c2[0], grid.columns);
        const auto rows = cellRange(c0[1], c1[1], c2[1], grid.rows);
        for (int64_t row = rows[0]; row <= rows[1]; ++row)
            for (int64_t column = columns[0]; column <= columns[1]; ++column) {
                const auto k = static_cast<std::size_t>(row * grid.columns + column);
                if (locations[k].face >= 0)
                    continue;
                const double x = points[k][0] - s0;
                const double y = points[k][1] - t0;
                const double a = (x * t2 - y * s2) / det;
                const double b = (y * s1 - x * t1) / det;
                // The tolerance lets a point on an edge shared by two triangles pass despite
                // rounding, rather than fall between them.
                if (a >= -edgeTolerance && b >= -edgeTolerance && a + b <= 1.0 + edgeTolerance) {
                    const float u = std::clamp(static_cast<float>(a), 0.0f, 1.0f);
                    // Limiting v by 1 - u brings a point accepted just outside the triangle back
                    // onto it.
                    const float v = std::clamp(static_cast<float>(b), 0.0f, 1.0f - u);
                    locations[k] = {static_cast<int32_t>(i), u, v};
                }
            }
    }
}

} // namespace

std::shared_ptr<const ScatterOp::Placed>
placeGridRoots(int64_t rows, int64_t columns, float gridRandom, int64_t seed,
               const ScalpMesh& surface, double share, const ScalarField& density,
               double densityBound, const GuideRestriction* restriction) {
    const Grid grid{rows, columns, hashMix(static_cast<uint64_t>(seed) ^ 0x6121d5eedull)};
    const auto cells = static_cast<std::size_t>(rows * columns);
    std::vector<std::array<float, 2>> points(cells);
    parallelFor(
        0, cells, [&](std::size_t k) { points[k] = cellPoint(grid, k, gridRandom); }, 256);
    // Relies on a default StrandRoot having a negative face, which coverCells reads as a free
    // cell.
    std::vector<StrandRoot> locations(cells);
    coverCells(grid, surface, points, locations);

    std::vector<uint64_t> ids;
    std::vector<StrandRoot> spots;
    for (std::size_t k = 0; k < cells; ++k) {
        const uint64_t id = grid.cellId(k);
        // The hash depends on the id alone, so raising the share only adds roots and leaves those
        // already chosen in place.
        if (locations[k].face >= 0 && share > unitFloat(hashMix(id))) {
            ids.push_back(id);
            spots.push_back(locations[k]);
        }
    }
    // Bytes rather than vector<bool>, whose packed bits would make neighbouring writes from
    // different threads race.
    std::vector<uint8_t> keep(ids.size());
    parallelFor(
        0, ids.size(),
        [&](std::size_t i) {
            keep[i] = keepsPlacedRoot(ids[i], spots[i], surface, density, densityBound, restriction)
                          ? 1
                          : 0;
        },
        256);
    return std::make_shared<const ScatterOp::Placed>(keptRoots(ids, spots, keep));
}

} // namespace velloran
