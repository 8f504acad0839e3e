/*
 * Lays a bounded number of cubic cells over a point set's box. The constructor works in locals and
 * writes the members only after its last check, so each early return leaves the lattice empty;
 * centreOf turns a cell number back into a position.
 */
#include "guides/detail/CellLattice.h"

#include "mesh/RigidFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran::detail {

namespace {

// Cell lookups stay exact to well within the grids' slack while coordinates are this many cells.
constexpr double widestReach = 4294967296.0;
// Beyond this the grids' padding could come near a query.
constexpr double largestCoordinate = 1e30;

} // namespace

CellLattice::CellLattice(const std::vector<Vec3f>& where, double cell, double mostCells) {
    double lo[3] = {std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity()};
    double hi[3] = {-lo[0], -lo[1], -lo[2]};
    for (const Vec3f& p : where) {
        if (!isFinite(p))
            continue;
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
    }
    // With no finite point the bounds are still inverted, infinity above minus infinity, and this
    // test fails.
    if (!(lo[0] <= hi[0]) || !(cell > 0.0))
        return;
    double counts[3];
    for (;;) {
        for (int a = 0; a < 3; ++a)
            counts[a] = std::floor((hi[a] - lo[a]) / cell) + 1.0;
        // An extent of 10 per axis at side 1 gives 11 cubed = 1331 cells; a limit of 1000 doubles
        // the side to 2, giving 216. The limit must be at least 1 for the loop to end.
        if (counts[0] * counts[1] * counts[2] <= mostCells)
            break;
        cell *= 2.0;
    }
    for (int a = 0; a < 3; ++a) {
        const double extent = std::max(std::fabs(lo[a]), std::fabs(hi[a]));
        if (extent / cell > widestReach || extent > largestCoordinate)
            return;
    }
    for (int a = 0; a < 3; ++a) {
        origin_[a] = lo[a];
        dims_[a] = static_cast<int64_t>(counts[a]);
    }
    cell_ = cell;
    inverseCell_ = 1.0 / cell;
    count_ = static_cast<std::size_t>(dims_[0] * dims_[1] * dims_[2]);
}

void CellLattice::centreOf(std::size_t c, double* centre) const {
    const auto i = static_cast<int64_t>(c);
    // Undoes cellOf's numbering: with dims 4, 3, 2, cell 17 is (1, 1, 1). Needs a non-empty
    // lattice, as zero dims would divide by zero.
    const int64_t k[3] = {i % dims_[0], (i / dims_[0]) % dims_[1], i / (dims_[0] * dims_[1])};
    for (int a = 0; a < 3; ++a)
        centre[a] = origin_[a] + (static_cast<double>(k[a]) + 0.5) * cell_;
}

} // namespace velloran::detail
