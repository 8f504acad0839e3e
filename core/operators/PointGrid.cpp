/*
 * Builds the grid by sorting (cell key, point index) pairs, which leaves each cell's points as one
 * contiguous, ascending run.
 */
#include "operators/PointGrid.h"

#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

PointGrid::PointGrid(const std::vector<Vec3f>& points, float cellSize)
    : cellSize_(detail::gridCellSize(cellSize)) {
    std::vector<std::pair<uint64_t, uint32_t>> keyed(points.size());
    parallelFor(
        0, points.size(),
        [&](std::size_t i) {
            const detail::GridCell cell = detail::gridCellOf(points[i], cellSize_);
            keyed[i] = {detail::gridCellKey(cell, 0, 0, 0), static_cast<uint32_t>(i)};
        },
        4096);
    // Keys 7, 3, 7 for points 0 to 2 sort to indices 1, 0, 2: cell 3 gets [0, 1) and cell 7 gets
    // [1, 3).
    std::sort(keyed.begin(), keyed.end());
    indices_.resize(keyed.size());
    for (std::size_t k = 0; k < keyed.size(); ++k) {
        indices_[k] = keyed[k].second;
        if (k == 0 || keyed[k].first != keyed[k - 1].first)
            cells_[keyed[k].first].first = static_cast<uint32_t>(k);
        cells_[keyed[k].first].second = static_cast<uint32_t>(k + 1);
    }
}

} // namespace velloran
