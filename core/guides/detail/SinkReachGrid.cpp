#include "guides/detail/SinkReachGrid.h"

#include "mesh/RigidFrame.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran::detail {

namespace {

// Cells per median sink radius, for fields without a lattice of their own: finer cells list
// fewer sinks near a sink's edge but take longer to build, each cell testing every sink.
constexpr double cellsPerRadius = 2.0;
constexpr double mostSinkCells = 1 << 18;
// Beyond this many entries the lists cost more memory than testing every sink saves.
constexpr std::size_t mostEntries = std::size_t{1} << 22;
// How far each cell and each sink's reach are widened, far beyond the rounding of the cell
// lookup and of the sampling's float offsets (a few parts in 1e7 of the point's distance).
constexpr double reachSlack = 1.0 / 1024.0;
// How much further than the surface's normals in a cell a query's normal may turn and still
// use the cell's list; beyond it every sink is tested.
constexpr double normalLeeway = 15.0 * std::numbers::pi / 180.0;
constexpr std::size_t sinkCellGrain = 256;

// What a cell's list is built for: its centre and the reach of its points about it, its axis
// and the cosine and sine of the largest angle between the axis and a normal that uses the list.
struct CellBounds {
    double centre[3];
    double halfDiagonal;
    double axis[3];
    double cosTurn;
    double sinTurn;
};

// Whether the sink can act on a point of the cell across a normal within the cell's turn of
// its axis. The offset from the sink to the point is within the half diagonal of the offset to
// the centre, so its angle to the centre's offset is at most asin(half diagonal / distance);
// the angle between the offset and the normal's line is then at least the centre offset's
// angle to the axis's line less that and the turn, and the offset across the normal at least
// its shortest length times the sine of that.
bool mayReach(const CellBounds& cell, const Vec3f& centre, float radius) {
    const double r[3] = {cell.centre[0] - centre.x, cell.centre[1] - centre.y,
                         cell.centre[2] - centre.z};
    const double distance = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    const double rho = cell.halfDiagonal;
    const double needed =
        static_cast<double>(radius) * (1.0 + reachSlack) + (distance + rho) * reachSlack;
    if (distance - rho <= needed)
        return true;
    const double cosOffset = std::min(
        1.0, std::fabs(r[0] * cell.axis[0] + r[1] * cell.axis[1] + r[2] * cell.axis[2]) / distance);
    const double sinOffset = std::sqrt(std::max(0.0, 1.0 - cosOffset * cosOffset));
    const double sinSpread = rho / distance;
    const double cosSpread = std::sqrt(std::max(0.0, 1.0 - sinSpread * sinSpread));
    // The turn and the spread together, as an angle's cosine and sine.
    const double cosWide = cell.cosTurn * cosSpread - cell.sinTurn * sinSpread;
    const double sinWide = cell.sinTurn * cosSpread + cell.cosTurn * sinSpread;
    if (!(cosWide > 0.0))
        return true;
    const double sinLeft = sinOffset * cosWide - cosOffset * sinWide;
    return !((distance - rho) * sinLeft > needed);
}

} // namespace

CellLattice SinkReachGrid::latticeFor(const std::vector<float>& radii,
                                      const std::vector<Vec3f>& where) {
    if (radii.empty())
        return {};
    std::vector<float> sorted = radii;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return CellLattice(where, static_cast<double>(*middle) / cellsPerRadius, mostSinkCells);
}

SinkReachGrid::SinkReachGrid(const CellLattice& lattice, const std::vector<Vec3f>& centres,
                             const std::vector<float>& radii, const std::vector<Vec3f>& where,
                             const std::vector<Vec3f>& whereNormals) {
    if (lattice.empty() || centres.empty() ||
        !std::all_of(centres.begin(), centres.end(), isFinite) ||
        !std::all_of(radii.begin(), radii.end(), [](float r) { return std::isfinite(r); }))
        return;
    const double cell = lattice.cellSize();
    const std::size_t cellCount = lattice.size();
    // Each cell's axis: the mean of its points' unit normals.
    std::vector<Vec3f> unitNormals(where.size());
    std::vector<int64_t> cellOfPoint(where.size());
    std::vector<double> sums(3 * cellCount, 0.0);
    for (std::size_t i = 0; i < where.size(); ++i) {
        const float len = length(whereNormals[i]);
        cellOfPoint[i] = len > 0.0f && std::isfinite(len) ? lattice.cellOf(where[i]) : -1;
        if (cellOfPoint[i] < 0)
            continue;
        unitNormals[i] = whereNormals[i] / len;
        double* sum = &sums[3 * static_cast<std::size_t>(cellOfPoint[i])];
        sum[0] += unitNormals[i].x;
        sum[1] += unitNormals[i].y;
        sum[2] += unitNormals[i].z;
    }
    std::vector<CellBounds> bounds(cellCount);
    std::vector<double> leastCos(cellCount, 1.0);
    for (std::size_t c = 0; c < cellCount; ++c) {
        const double* sum = &sums[3 * c];
        const double len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        // Float axes, as the queries test them.
        const Vec3f axis =
            len > 1e-3 ? Vec3f{static_cast<float>(sum[0] / len), static_cast<float>(sum[1] / len),
                               static_cast<float>(sum[2] / len)}
                       : Vec3f{};
        const double axisLength = length(axis);
        const double unit = axisLength > 0.0 ? 1.0 / axisLength : 0.0;
        bounds[c].axis[0] = axis.x * unit;
        bounds[c].axis[1] = axis.y * unit;
        bounds[c].axis[2] = axis.z * unit;
        if (axisLength == 0.0)
            leastCos[c] = -1.0;
    }
    for (std::size_t i = 0; i < where.size(); ++i) {
        if (cellOfPoint[i] < 0)
            continue;
        const auto c = static_cast<std::size_t>(cellOfPoint[i]);
        const double* axis = bounds[c].axis;
        const double cosine = std::fabs(axis[0] * unitNormals[i].x + axis[1] * unitNormals[i].y +
                                        axis[2] * unitNormals[i].z);
        leastCos[c] = std::min(leastCos[c], cosine);
    }
    cells_.assign(cellCount, Cell{});
    std::vector<uint8_t> listed(cellCount, 0);
    for (const int64_t c : cellOfPoint)
        if (c >= 0)
            listed[static_cast<std::size_t>(c)] = 1;
    for (std::size_t c = 0; c < cellCount; ++c) {
        const double turn = std::acos(std::clamp(leastCos[c], 0.0, 1.0)) + normalLeeway;
        if (!listed[c] || leastCos[c] < 0.0 || turn >= 0.5 * std::numbers::pi) {
            listed[c] = 0;
            continue;
        }
        CellBounds& b = bounds[c];
        lattice.centreOf(c, b.centre);
        b.halfDiagonal = std::sqrt(3.0) * cell * (0.5 + reachSlack);
        b.cosTurn = std::cos(turn);
        b.sinTurn = std::sin(turn);
        cells_[c].axis = {static_cast<float>(b.axis[0]), static_cast<float>(b.axis[1]),
                          static_cast<float>(b.axis[2])};
        // Stricter than the turn by far more than the queries' float test rounds.
        cells_[c].leastCosSquare = static_cast<float>(b.cosTurn * b.cosTurn + reachSlack);
    }
    std::vector<uint32_t> sizes(cellCount, 0);
    parallelFor(
        0, cellCount,
        [&](std::size_t c) {
            if (!listed[c])
                return;
            for (std::size_t s = 0; s < centres.size(); ++s)
                sizes[c] += mayReach(bounds[c], centres[s], radii[s]);
        },
        sinkCellGrain);
    std::size_t entries = 0;
    for (std::size_t c = 0; c < cellCount; ++c) {
        cells_[c].first = static_cast<uint32_t>(entries);
        cells_[c].count = sizes[c];
        entries += sizes[c];
        if (entries > mostEntries) {
            cells_.clear();
            return;
        }
    }
    sinks_.resize(entries);
    parallelFor(
        0, cellCount,
        [&](std::size_t c) {
            if (!listed[c])
                return;
            // Past the end for an empty list at the end: no element is named.
            uint32_t* out = sinks_.data() + cells_[c].first;
            for (std::size_t s = 0; s < centres.size(); ++s)
                if (mayReach(bounds[c], centres[s], radii[s]))
                    *out++ = static_cast<uint32_t>(s);
        },
        sinkCellGrain);
}

void SinkReachGrid::prefetch(int64_t cell) const {
    if (!cells_.empty() && cell >= 0)
        __builtin_prefetch(&cells_[static_cast<std::size_t>(cell)]);
}

} // namespace velloran::detail
