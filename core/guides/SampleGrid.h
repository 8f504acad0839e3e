#pragma once

#include "strands/Vec3f.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace velloran {

// A uniform grid over a list of points for neighbourhood queries. Only occupied cells are
// stored, as entries sorted by cell key, so memory follows the points, not the cells.
class SampleGrid {
public:
    Vec3f origin;
    float cellSize = 1.0f;
    std::array<int64_t, 3> counts{1, 1, 1}; // cells per axis
    // (cell key, point index) per point, sorted by key, then index. The key of cell
    // (ix, iy, iz) is (ix * counts[1] + iy) * counts[2] + iz.
    std::vector<std::pair<uint64_t, uint64_t>> entries;

    // The grid over the box lo..hi with cubic cells of this size; points outside the box go
    // to its border cells.
    SampleGrid(const std::vector<Vec3f>& points, const Vec3f& lo, const Vec3f& hi, float cellSize);

    // The cell of p, each coordinate floor((p - origin) / cellSize) clamped to the counts.
    std::array<int64_t, 3> cellOf(const Vec3f& p) const;
    uint64_t keyOf(const std::array<int64_t, 3>& cell) const;

    // Calls visit(point index) for the points of the 27 cells around p's cell: x offsets -1 to
    // +1 outermost, then y, then z; within a cell in index order.
    template <class Visit>
    void forEachNear(const Vec3f& p, const Visit& visit) const {
        const std::array<int64_t, 3> c = cellOf(p);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const std::array<int64_t, 3> cell{c[0] + dx, c[1] + dy, c[2] + dz};
                    if (!contains(cell))
                        continue;
                    const uint64_t key = keyOf(cell);
                    auto it = std::lower_bound(entries.begin(), entries.end(),
                                               std::pair<uint64_t, uint64_t>{key, 0});
                    for (; it != entries.end() && it->first == key; ++it)
                        visit(it->second);
                }
    }

private:
    bool contains(const std::array<int64_t, 3>& cell) const {
        for (int k = 0; k < 3; ++k)
            if (cell[k] < 0 || cell[k] >= counts[k])
                return false;
        return true;
    }
};

} // namespace velloran
