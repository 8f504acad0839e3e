#pragma once

#include "operators/detail/gridCells.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace velloran {

// A spatial hash filled one entry at a time: per occupied cubic cell, its entries in insertion
// order. One writer; queries may run from many threads while nobody inserts.
class PointBuckets {
public:
    struct Entry {
        Vec3f position;
        int32_t value = 0;
    };

    // Cells of edge max(cellSize, 1e-6).
    explicit PointBuckets(float cellSize);

    float cellSize() const { return cellSize_; }

    void insert(const Vec3f& position, int32_t value);

    // Calls visit(entry) for every entry in the 27 cells around the position, in the cell
    // order of PointGrid::forEachNear and insertion order within a cell, until visit returns
    // false. Returns false when visit stopped the query.
    template <class Visit>
    bool forEachNear(const Vec3f& position, Visit&& visit) const {
        return detail::forEachNeighbourCell(detail::gridCellOf(position, cellSize_),
                                            [&](uint64_t key) {
                                                const auto found = cells_.find(key);
                                                if (found == cells_.end())
                                                    return true;
                                                for (const Entry& entry : found->second)
                                                    if (!visit(entry))
                                                        return false;
                                                return true;
                                            });
    }

private:
    float cellSize_;
    std::unordered_map<uint64_t, std::vector<Entry>, detail::GridCellKeyHash> cells_;
};

} // namespace velloran
