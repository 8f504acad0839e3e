#pragma once

#include "guides/detail/CellLattice.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

class PointIndex;

namespace detail {

// A grid whose cells around given points list every pin that can be among the seven nearest to
// a query in the cell, so that the nearest pins come from a short scan instead of the tree walk.
// Immutable; any number of threads may query it at once.
class PinCandidateGrid {
public:
    // Answers nothing.
    PinCandidateGrid() = default;
    // Lists for the cells that hold a point of `where`. Requires `index` built over `pins`;
    // fewer than seven pins, or any pin off the finite numbers, leave it answering nothing.
    PinCandidateGrid(const PointIndex& index, const std::vector<Vec3f>& pins,
                     const std::vector<Vec3f>& where);

    // Writes nearestPinsInTree's six indices and squared distances for the query and returns
    // true where that answer is certain: the query's cell has a list and the seven nearest
    // distances are distinct, the seventh clear of the sixth by more than the walk's bounds
    // round. Returns false otherwise, and the outputs may then hold anything. `cell` is
    // lattice().cellOf(query), worked out once by callers that have more lists to look up.
    bool nearest(int64_t cell, const Vec3f& query, std::size_t* indices, float* distances) const;

    // Asks the cache for the cell's list ahead of nearest(); no effect on any answer.
    void prefetch(int64_t cell) const;

    bool empty() const { return cells_.empty(); }
    // The cells the lists are kept for; none where the grid answers nothing.
    const CellLattice& lattice() const { return lattice_; }

private:
    // Four candidates side by side, so that one block's distances are one four-lane step and
    // one cache line.
    struct alignas(64) Block {
        float x[4], y[4], z[4];
        uint32_t pin[4];
    };
    struct CellList {
        uint32_t firstBlock = 0;
        uint32_t blocks = 0;
    };

    CellLattice lattice_;
    // Per cell; an empty list where no point of `where` lies. Each list is nearest
    // to its cell's centre first and padded with pins at infinite distance.
    std::vector<CellList> cells_;
    std::vector<Block> blocks_;
};

} // namespace detail
} // namespace velloran
