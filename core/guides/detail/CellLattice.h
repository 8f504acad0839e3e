#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran::detail {

// Cubes over the box of a set of points, x fastest, for the grids that keep a list per cube.
class CellLattice {
public:
    // No cells.
    CellLattice() = default;
    // Cubes of side `cell` over the box of the finite points of `where`, the side doubled until
    // there are at most `mostCells`. No cells where no point is finite, the side is not above 0,
    // or a coordinate is too far out to look up exactly.
    CellLattice(const std::vector<Vec3f>& where, double cell, double mostCells);

    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    double cellSize() const { return cell_; }

    // The cell holding p, or -1 outside the lattice.
    int64_t cellOf(const Vec3f& p) const {
        const double f[3] = {(p.x - origin_[0]) * inverseCell_, (p.y - origin_[1]) * inverseCell_,
                             (p.z - origin_[2]) * inverseCell_};
        int64_t k[3];
        for (int a = 0; a < 3; ++a) {
            // Written so that NaN is outside.
            if (!(f[a] >= 0.0 && f[a] < static_cast<double>(dims_[a])))
                return -1;
            k[a] = static_cast<int64_t>(f[a]);
        }
        return (k[2] * dims_[1] + k[1]) * dims_[0] + k[0];
    }

    // The centre of cell c.
    void centreOf(std::size_t c, double* centre) const;

private:
    double origin_[3] = {0.0, 0.0, 0.0};
    double cell_ = 0.0;
    double inverseCell_ = 0.0;
    int64_t dims_[3] = {0, 0, 0};
    std::size_t count_ = 0;
};

} // namespace velloran::detail
