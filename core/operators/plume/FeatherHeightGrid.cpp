/*
 * Rasterises a feather's strands into cells of highest and lowest height, then tells for a point
 * which heights lie in its cell. buildHeightGrid fixes the turned frame, measures the extents,
 * deposits samples along each segment, closes small gaps and sets the world box. lookup converts
 * through the same axes, offsets and cell sizes, so changing one of these after the build would
 * make it read the wrong cells.
 */
#include "operators/plume/FeatherHeightGrid.h"

#include "operators/plume/PlumeFeather.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/detail/wholeToInt64.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

// Start values for maxima and minima. A cell that still holds both has its top below its bottom,
// which marks it as empty.
constexpr float lowest = std::numeric_limits<float>::lowest();
constexpr float largest = std::numeric_limits<float>::max();

struct GridCoordinates {
    float u;
    float v;
    float n;
};

GridCoordinates coordinatesIn(const FeatherHeightGrid& grid, const Vec3f& q) {
    const Vec3f d = q - grid.origin;
    return {dot(d, grid.axisU), dot(d, grid.axisV), dot(d, grid.axisN)};
}

// A cell index from a cell coordinate, NaN as 0, clamped to [0, count - 1].
int64_t clampedCell(float a, int32_t count) {
    // With 32 columns, 32.0 becomes 31 and -0.5 truncates to 0, so rounding at the rim cannot
    // index outside the grid.
    return std::clamp<int64_t>(detail::wholeToInt64(std::trunc(a)), 0, count - 1);
}

void deposit(FeatherHeightGrid& grid, const Vec3f& q) {
    const GridCoordinates c = coordinatesIn(grid, q);
    const int64_t column = clampedCell((c.u - grid.offsetU) / grid.cellU, grid.columns);
    const int64_t row = clampedCell((c.v - grid.offsetV) / grid.cellV, grid.rows);
    const auto cell = static_cast<std::size_t>(row * grid.columns + column);
    // One sample makes top equal bottom, which counts as filled. A NaN height changes neither,
    // since max and min keep their first argument then.
    grid.top[cell] = std::max(grid.top[cell], c.n);
    grid.bottom[cell] = std::min(grid.bottom[cell], c.n);
}

// Closes one-cell gaps between filled cells, reading only the grid as deposited.
void fillGaps(FeatherHeightGrid& grid) {
    // Copies, so that a cell closed here does not count as a filled neighbour for later cells. A
    // gap two cells wide stays open.
    const std::vector<float> t = grid.top;
    const std::vector<float> b = grid.bottom;
    const auto filled = [&](std::size_t cell) { return b[cell] <= t[cell]; };
    // Widens what the cell already holds, so a cell enclosed along both its row and its column
    // covers the range of all four neighbours.
    const auto take = [&](std::size_t cell, std::size_t one, std::size_t other) {
        grid.top[cell] = std::max(grid.top[cell], std::max(t[one], t[other]));
        grid.bottom[cell] = std::min(grid.bottom[cell], std::min(b[one], b[other]));
    };
    const auto columns = static_cast<std::size_t>(grid.columns);
    const auto rows = static_cast<std::size_t>(grid.rows);
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            const std::size_t cell = row * columns + column;
            if (filled(cell))
                continue;
            if (column > 0 && column + 1 < columns && filled(cell - 1) && filled(cell + 1))
                take(cell, cell - 1, cell + 1);
            if (row > 0 && row + 1 < rows && filled(cell - columns) && filled(cell + columns))
                take(cell, cell - columns, cell + columns);
        }
    }
}

} // namespace

bool insideBox(const Vec3f& q, const Vec3f& boxMin, const Vec3f& boxMax) {
    // A NaN coordinate fails its comparisons and counts as outside.
    return q.x >= boxMin.x && q.y >= boxMin.y && q.z >= boxMin.z && q.x <= boxMax.x &&
           q.y <= boxMax.y && q.z <= boxMax.z;
}

FeatherHeightGrid::Hit FeatherHeightGrid::lookup(const Vec3f& q) const {
    if (empty() || !insideBox(q, boxMin, boxMax))
        return {};
    const GridCoordinates c = coordinatesIn(*this, q);
    const float a = (c.u - offsetU) / cellU;
    const float b = (c.v - offsetV) / cellV;
    // Has to precede the truncation, which would turn -0.5 into cell 0. The negated form also
    // rejects NaN.
    if (!(a >= 0.0f) || !(b >= 0.0f))
        return {};
    const int64_t column = detail::wholeToInt64(std::trunc(a));
    const int64_t row = detail::wholeToInt64(std::trunc(b));
    // Points beyond the grid miss here, while deposit clamps them to the rim.
    if (column >= columns || row >= rows)
        return {};
    const auto cell = static_cast<std::size_t>(row * columns + column);
    if (bottom[cell] > top[cell])
        return {};
    // Returns q's own height in the grid's frame, so it compares directly with top and bottom.
    return {true, c.n, top[cell], bottom[cell]};
}

FeatherHeightGrid buildHeightGrid(const PlumeFeather& f, const StrandSet& strands, float depth,
                                  float offset) {
    FeatherHeightGrid grid;
    // The turn at the middle station, turn[8], stands for the whole profile, as the grid is a
    // single flat plane.
    const float a = f.turnAt(0.5f);
    grid.origin = f.root;
    grid.axisU = rotateAboutAxis(f.along, f.side, a);
    grid.axisN = rotateAboutAxis(f.normal, f.side, a);
    // Not rotated, because side is the axis of the turn.
    grid.axisV = f.side;
    grid.depth = depth;

    float uMin = largest, uMax = lowest, vMin = largest, vMax = lowest;
    Vec3f worldMin{largest, largest, largest};
    Vec3f worldMax{lowest, lowest, lowest};
    for (const uint32_t s : f.strands) {
        const Vec3f* p = strands.strandPoints(s);
        for (uint64_t k = 0, n = strands.strandPointCount(s); k < n; ++k) {
            const GridCoordinates c = coordinatesIn(grid, p[k]);
            uMin = std::min(uMin, c.u);
            uMax = std::max(uMax, c.u);
            vMin = std::min(vMin, c.v);
            vMax = std::max(vMax, c.v);
            worldMin = {std::min(worldMin.x, p[k].x), std::min(worldMin.y, p[k].y),
                        std::min(worldMin.z, p[k].z)};
            worldMax = {std::max(worldMax.x, p[k].x), std::max(worldMax.y, p[k].y),
                        std::max(worldMax.z, p[k].z)};
        }
    }
    // True without points, or when all of them share one u and one v; the grid then keeps 0
    // columns. A feather that is thin in just one direction goes on.
    if (!(uMin < uMax) && !(vMin < vMax))
        return grid;

    // The minimum keeps the cell sizes, which are divided by later, above zero.
    const float extentU = std::max(uMax - uMin, 1e-6f);
    const float extentV = std::max(vMax - vMin, 1e-6f);
    grid.columns = 32;
    // Aims at square cells: extents of 8 by 2 give 32 * 2 / 8 = 8 rows, each cell about 0.25 wide
    // both ways. Very narrow or wide feathers hit the limits and get oblong cells.
    grid.rows = static_cast<int32_t>(
        std::clamp<int64_t>(detail::wholeToInt64(std::ceil(32.0f * extentV / extentU)), 2, 64));
    // Slightly enlarged so that uMax falls inside the last column: an extent of 8 gives about
    // 31.9997, where lookup would reject 32.
    grid.cellU = extentU / 32.0f * 1.00001f;
    grid.cellV = extentV / static_cast<float>(grid.rows) * 1.00001f;
    grid.offsetU = uMin;
    grid.offsetV = vMin;
    const auto cells = static_cast<std::size_t>(grid.columns) * grid.rows;
    grid.top.assign(cells, lowest);
    grid.bottom.assign(cells, largest);

    // Half the smaller cell side, so that samples along a segment do not step over cells.
    const float stepLength = std::min(grid.cellU, grid.cellV) * 0.5f;
    for (const uint32_t s : f.strands) {
        const Vec3f* p = strands.strandPoints(s);
        const uint64_t n = strands.strandPointCount(s);
        if (n == 0)
            continue;
        // The steps below begin after each segment's start, so the first point needs its own
        // deposit; this also covers strands of one point.
        deposit(grid, p[0]);
        for (uint64_t k = 0; k + 1 < n; ++k) {
            const Vec3f d = p[k + 1] - p[k];
            // At least one step, so a segment of zero length still deposits its end. The limit of
            // 256 bounds the work, at the price of wider spacing on very long segments.
            const int64_t steps = std::clamp<int64_t>(
                detail::wholeToInt64(std::ceil(length(d) / stepLength)), 1, 256);
            for (int64_t i = 1; i <= steps; ++i)
                deposit(grid, p[k] + d * (static_cast<float>(i) / static_cast<float>(steps)));
        }
    }
    fillGaps(grid);

    // Leaves room around the feather so that points within depth or offset of it still pass the
    // box test in lookup.
    const float grow = depth + offset + 1e-6f;
    grid.boxMin = worldMin - Vec3f{grow, grow, grow};
    grid.boxMax = worldMax + Vec3f{grow, grow, grow};
    return grid;
}

} // namespace velloran
