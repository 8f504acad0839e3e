#include "guides/SampleGrid.h"

#include "strands/detail/wholeToInt64.h"

#include <cmath>

namespace velloran {

namespace {

// 2^21 cells per axis keep every key below 2^63; a finer grid over a larger box (a degenerate
// scalp) puts the far points into the border cells, which only costs time.
constexpr int64_t maxCellsPerAxis = int64_t{1} << 21;

int64_t cellIndex(float offset, float cellSize, int64_t count) {
    return std::clamp<int64_t>(detail::floorToInt64(offset / cellSize), 0, count - 1);
}

} // namespace

SampleGrid::SampleGrid(const std::vector<Vec3f>& points, const Vec3f& lo, const Vec3f& hi,
                       float size)
    : origin(lo), cellSize(size) {
    const float spans[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    for (int k = 0; k < 3; ++k)
        counts[k] = cellIndex(std::max(spans[k], 0.0f), cellSize, maxCellsPerAxis - 1) + 1;
    entries.reserve(points.size());
    for (uint64_t i = 0; i < points.size(); ++i)
        entries.emplace_back(keyOf(cellOf(points[i])), i);
    std::sort(entries.begin(), entries.end());
}

std::array<int64_t, 3> SampleGrid::cellOf(const Vec3f& p) const {
    return {cellIndex(p.x - origin.x, cellSize, counts[0]),
            cellIndex(p.y - origin.y, cellSize, counts[1]),
            cellIndex(p.z - origin.z, cellSize, counts[2])};
}

uint64_t SampleGrid::keyOf(const std::array<int64_t, 3>& cell) const {
    return static_cast<uint64_t>((cell[0] * counts[1] + cell[1]) * counts[2] + cell[2]);
}

} // namespace velloran
