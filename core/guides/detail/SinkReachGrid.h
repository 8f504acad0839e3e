#pragma once

#include "guides/detail/CellLattice.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace velloran::detail {

// Per cell of a lattice over the surface, in ascending order, every sink that can act on a
// point of the cell across a normal near the surface's there: a sink acts within its radius of
// the point's offset across the normal, so with the normal bounded a far sink cannot reach, and
// most points test none. Immutable; any number of threads may query it at once.
class SinkReachGrid {
public:
    // Answers nothing.
    SinkReachGrid() = default;
    // Lists for the cells of `cells` that hold a point of `where`, for the normals expected
    // there from `whereNormals` (one per point, of any length). Requires one radius, above 0,
    // per centre. A centre or radius off the finite numbers, or lists too long to be worth
    // keeping, leave it answering nothing.
    SinkReachGrid(const CellLattice& cells, const std::vector<Vec3f>& centres,
                  const std::vector<float>& radii, const std::vector<Vec3f>& where,
                  const std::vector<Vec3f>& whereNormals);

    // Cells for sinks of these radii over the box of `where`, where no other lattice is at hand.
    static CellLattice latticeFor(const std::vector<float>& radii, const std::vector<Vec3f>& where);

    // Points `sinks` at the sinks that may act across `normal` (unit, or zero) on a point of
    // `cell` (its lattice's cellOf, or -1) and returns true. Returns false, leaving `sinks` as
    // it was, where it cannot tell: off the listed cells, or for a normal far from the cell's or
    // off the numbers. Inline: out of line, the call took 2% of the staged sampling.
    bool sinksNear(int64_t cell, const Vec3f& normal, std::span<const uint32_t>& sinks) const {
        if (cells_.empty() || cell < 0)
            return false;
        const Cell& entry = cells_[static_cast<std::size_t>(cell)];
        // A zero normal passes: the offset across it is the whole offset, within every bound.
        const float along = dot(normal, entry.axis);
        if (!(along * along >= entry.leastCosSquare * dot(normal, normal)))
            return false;
        sinks = {sinks_.data() + entry.first, entry.count};
        return true;
    }

    // Asks the cache for the cell's entry ahead of sinksNear(); no effect on any answer.
    void prefetch(int64_t cell) const;

    bool empty() const { return cells_.empty(); }

private:
    struct Cell {
        // The normals a list holds for: those whose squared cosine to the axis is at least
        // leastCosSquare; NaN where the cell has no list.
        Vec3f axis;
        float leastCosSquare = std::numeric_limits<float>::quiet_NaN();
        uint32_t first = 0;
        uint32_t count = 0;
    };

    std::vector<Cell> cells_;
    std::vector<uint32_t> sinks_;
};

} // namespace velloran::detail
