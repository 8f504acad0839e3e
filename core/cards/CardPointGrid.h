#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

// A grid over points for the card builder's radius queries. The cell of p is floor(p / cellSize)
// per axis, clamped to 32 bits; a query of radius r visits the cells up to ceil(r / cellSize)
// away from its point's cell with z outermost, then y, then x, and inside a cell the points in
// index order. Cells that cannot hold a point within reach are skipped, which changes no
// result. Cells are told apart exactly. Immutable once built; queries from any number of
// threads.
class CardPointGrid {
public:
    struct Match {
        int64_t index = -1; // -1: none
        float distance = 0.0f;
    };

    // Copies the points. The cell size is at least 1e-6 (NaN counts as 1e-6).
    CardPointGrid(const std::vector<Vec3f>& points, float cellSize);

    float cellSize() const { return cell_; }

    // Of the points whose distance is below radius, the first in visiting order at the smallest
    // distance: its index and distance; {-1, radius} when none.
    Match nearest(const Vec3f& p, float radius) const;

    // Every point whose distance is at most radius, in visiting order; none for a negative or
    // NaN radius.
    std::vector<uint64_t> within(const Vec3f& p, float radius) const;

private:
    // The occupied cells of one (y, z), in x order: cells [firstCell, endCell).
    struct Row {
        int32_t y = 0;
        int32_t z = 0;
        uint32_t firstCell = 0;
        uint32_t endCell = 0;
    };

    std::size_t findRow(int32_t y, int32_t z) const; // rows_.size() when absent
    void buildPlaceTable();
    template <class Gap, class Visit>
    void visitRow(const Row& row, const Gap& gapX, int64_t fromX, int64_t toX, double gapYZ,
                  double& bound, const Visit& visit) const;
    // centreFirst: the row of p's cell is visited once more before the others (an order that
    // only finds the nearest point sooner); otherwise every row once, in visiting order.
    template <class Visit>
    void visitCells(const Vec3f& p, float radius, bool centreFirst, const Visit& visit) const;
    // The points of [first, last) whose squared distance from p is at most limit, with that
    // distance, in visiting order: offer(i, d).
    template <class Offer>
    void scanPoints(const Vec3f& p, std::size_t first, std::size_t last, float limit,
                    const Offer& offer) const;

    // Folds the points [first, last) into the nearest found so far, at squared distance best and
    // position found (size() for none, when only a distance below best counts): the least
    // distance wins, then the first in visiting order.
    void nearestIn(const Vec3f& p, std::size_t first, std::size_t last, float& best,
                   std::size_t& found) const;

    float cell_ = 1e-6f;
    // By cell in z, y, x order, each cell's points in index order: the visiting order. Their x,
    // y and z as three columns of size() + 3 floats, so that four lanes load at once.
    std::size_t size_ = 0;
    std::vector<float> coordinates_;
    std::vector<uint64_t> indices_;   // the given index of each point, in visiting order
    std::vector<int32_t> cellX_;      // per occupied cell
    std::vector<uint32_t> cellStart_; // per occupied cell, and the end: points in visiting order
    std::vector<Row> rows_;           // in z, then y order
    // When the cells' box is small: per place (x, y, z), the visiting position of the first
    // point of its row at or after x; a row of the box holds (x extent + 1) entries. Otherwise
    // rows are found by (y, z) in open addressing.
    std::vector<uint32_t> firstAtOrAfter_;
    std::vector<uint32_t> slots_;
    std::size_t mask_ = 0;
    std::array<int32_t, 3> low_{0, 0, 0};
    std::array<int32_t, 3> high_{-1, -1, -1}; // below low_: no cells
};

} // namespace velloran
