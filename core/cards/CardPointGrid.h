#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

// A hash grid over points for the card builder's radius queries. The cell of p is
// floor(p / cellSize) per axis, clamped to 32 bits; a query of radius r visits the cells up to
// ceil(r / cellSize) away from its point's cell with z outermost, then y, then x, and inside a
// cell the points in index order. Cells that cannot hold a point within reach are skipped,
// which changes no result. Immutable once built; queries from any number of threads.
class CardPointGrid {
public:
    struct Match {
        int64_t index = -1; // -1: none
        float distance = 0.0f;
    };

    // Copies the points. The cell size is at least 1e-6 (NaN counts as 1e-6).
    CardPointGrid(const std::vector<Vec3f>& points, float cellSize);

    float cellSize() const { return cell_; }

    // The first point in visiting order whose distance is below radius and strictly below every
    // point visited before it: its index and distance; {-1, radius} when none.
    Match nearest(const Vec3f& p, float radius) const;

    // Every point whose distance is at most radius, in visiting order; none for a negative or
    // NaN radius.
    std::vector<uint64_t> within(const Vec3f& p, float radius) const;

private:
    using Cell = std::array<int32_t, 3>;

    std::size_t findCell(const Cell& cell) const; // cellCount() when absent
    std::size_t insertCell(const Cell& cell);
    std::size_t cellCount() const { return cells_.size(); }
    template <class Visit>
    void visitCells(const Vec3f& p, float radius, const Visit& visit) const;

    float cell_ = 1e-6f;
    std::vector<Vec3f> points_;     // in cell order, each cell's points in index order
    std::vector<uint64_t> indices_; // the given index of each point of points_
    std::vector<Cell> cells_;
    std::vector<std::size_t> starts_; // cellCount() + 1 offsets into points_
    std::vector<uint32_t> byPlace_;   // cell indices by z, then y, then x
    std::vector<uint32_t> slots_;     // open addressing: cell index, or kEmpty
    std::size_t mask_ = 0;
    Cell low_{0, 0, 0};
    Cell high_{-1, -1, -1}; // below low_: no cells
};

} // namespace velloran
