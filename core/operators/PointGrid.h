#pragma once

#include "operators/detail/gridCells.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velloran {

// A spatial hash of a fixed list of points in cubic cells: one array of point indices sorted by
// cell and one range per occupied cell. Immutable once built; queries may run from many
// threads.
class PointGrid {
public:
    // Cells of edge max(cellSize, 1e-6); keys computed in parallel.
    PointGrid(const std::vector<Vec3f>& points, float cellSize);

    float cellSize() const { return cellSize_; }

    // Calls visit(point index) for every point in the 27 cells around the position: dx, then
    // dy, then dz from -1 to 1 (dx outermost), ascending indices within a cell, until visit
    // returns false. They hold every point within one cell edge, and some farther ones. Returns
    // false when visit stopped the query.
    template <class Visit>
    bool forEachNear(const Vec3f& position, Visit&& visit) const {
        return detail::forEachNeighbourCell(
            detail::gridCellOf(position, cellSize_), [&](uint64_t key) {
                const auto found = cells_.find(key);
                if (found == cells_.end())
                    return true;
                for (uint32_t k = found->second.first; k < found->second.second; ++k)
                    if (!visit(indices_[k]))
                        return false;
                return true;
            });
    }

private:
    float cellSize_;
    std::vector<uint32_t> indices_;
    // Per cell key, the range [first, second) of indices_.
    std::unordered_map<uint64_t, std::pair<uint32_t, uint32_t>, detail::GridCellKeyHash> cells_;
};

} // namespace velloran
