/*
 * Files each inserted point under the key of its own cell, so a query reads only nearby buckets.
 */
#include "operators/PointBuckets.h"

namespace velloran {

PointBuckets::PointBuckets(float cellSize) : cellSize_(detail::gridCellSize(cellSize)) {}

void PointBuckets::insert(const Vec3f& position, int32_t value) {
    const detail::GridCell cell = detail::gridCellOf(position, cellSize_);
    cells_[detail::gridCellKey(cell, 0, 0, 0)].push_back(Entry{position, value});
}

} // namespace velloran
