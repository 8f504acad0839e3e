#include "cards/CardPointGrid.h"

#include "strands/detail/Vec3x4.h"
#include "strands/detail/wholeToInt64.h"
#include "strands/hash.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

namespace velloran {

namespace {

constexpr uint32_t kEmpty = std::numeric_limits<uint32_t>::max();
constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();

int32_t cellCoordinate(float v, float cell) {
    return static_cast<int32_t>(std::clamp(detail::floorToInt64(v / cell), kLowest, kHighest));
}

std::array<int32_t, 3> cellOf(const Vec3f& p, float cell) {
    return {cellCoordinate(p.x, cell), cellCoordinate(p.y, cell), cellCoordinate(p.z, cell)};
}

// The slot a row's (y, z) hashes to, from the cell key z ^ ((y ^ (x << 21)) << 21) at x = 0.
std::size_t rowSlot(int32_t y, int32_t z, std::size_t mask) {
    const auto key = static_cast<uint64_t>(static_cast<uint32_t>(z)) ^
                     (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 21);
    return static_cast<std::size_t>(hashMix(key)) & mask;
}

// Where a query lies along one axis, in cells: its cell k0 and its place f in [0, 1) there,
// from the same v / cell that places the points. squared(k) is a lower bound of the squared
// distance along this axis from the query to any point of cell k: both quotients carry a
// rounding below 2^-24 of their size, which the bound gives away. Next to a cell clamped to 32
// bits there is no bound (0), and a query that is not finite gets NaN, which prunes nothing.
class AxisReach {
public:
    AxisReach(float v, float cell) : cell_(cell) {
        const float t = v / cell;
        const int64_t k = detail::floorToInt64(t);
        k0_ = std::clamp(k, kLowest, kHighest);
        clamped_ = k0_ == kLowest || k0_ == kHighest;
        f_ = t - static_cast<float>(k0_);
        slack_ = 2.0f * std::fabs(t) + 2.0f;
    }

    // The query's cell, as cellOf places it.
    int64_t cell() const { return k0_; }

    double squared(int64_t k) const {
        if (k == k0_ || clamped_ || k == kLowest || k == kHighest)
            return 0.0;
        return std::isnan(f_) ? std::numeric_limits<double>::quiet_NaN()
                              : boundSquared(k - k0_, f_, slack_, cell_);
    }

    // squared(k) over the cells [from, from + count), the checks a query makes once made once.
    void list(int64_t from, uint64_t count, double* out) const {
        if (clamped_ || std::isnan(f_) || from == kLowest ||
            from + static_cast<int64_t>(count) - 1 == kHighest) {
            for (uint64_t i = 0; i < count; ++i)
                out[i] = squared(from + static_cast<int64_t>(i));
            return;
        }
        // Copies, which the stores to out cannot change: the loop reloaded them every cell.
        const int64_t d0 = from - k0_;
        const float f = f_;
        const float slack = slack_;
        const double cell = cell_;
        for (uint64_t i = 0; i < count; ++i)
            out[i] = boundSquared(d0 + static_cast<int64_t>(i), f, slack, cell);
    }

private:
    // The bound d cells from the query's own, for a finite query away from the clamped cells.
    static double boundSquared(int64_t d, float f, float slack, double cell) {
        if (d == 0)
            return 0.0;
        const float n = static_cast<float>(d > 0 ? d : -d);
        const float s = (slack + n) * 0x1p-23f;
        const float cells = d > 0 ? n - f - s : f + n - 1.0f - s;
        const double g = static_cast<double>(std::max(cells, 0.0f)) * cell;
        return g * g;
    }

    double cell_;
    int64_t k0_ = 0;
    bool clamped_ = false;
    float f_ = 0.0f;
    float slack_ = 0.0f;
};

// AxisReach::squared over the cells [from, to] of a query's reach, worked out once: a query
// asks each several times (every row of a slab, both ends of every row). Cells outside, and
// reaches too wide to list, are worked out when asked.
class ReachTable {
public:
    ReachTable(const AxisReach& reach, int64_t from, int64_t to) : reach_(reach), from_(from) {
        const int64_t width = to - from + 1;
        count_ = width > 0 && width <= mostListed ? static_cast<uint64_t>(width) : 0;
        reach.list(from, count_, listed_);
    }

    // Inlined: a query's rows ask it at both ends of each, and the call took a tenth of a query.
    __attribute__((always_inline)) double squared(int64_t k) const {
        const auto i = static_cast<uint64_t>(k - from_);
        return i < count_ ? listed_[i] : reach_.squared(k);
    }

private:
    static constexpr int64_t mostListed = 16;
    const AxisReach& reach_;
    int64_t from_;
    uint64_t count_ = 0;
    double listed_[mostListed];
};

// Squared distances from a query to the points of the coordinate columns, four a step; each
// lane has the bits of lengthSquared(point - p).
class ColumnDistances {
public:
    ColumnDistances(const std::vector<float>& columns, std::size_t stride, const Vec3f& p)
        : xs_(columns.data()), ys_(xs_ + stride), zs_(ys_ + stride), px_(detail::broadcast(p.x)),
          py_(detail::broadcast(p.y)), pz_(detail::broadcast(p.z)) {}

    detail::Float4 at(std::size_t i) const {
        using namespace detail;
        const Float4 dx = load4(xs_ + i) - px_;
        const Float4 dy = load4(ys_ + i) - py_;
        const Float4 dz = load4(zs_ + i) - pz_;
        return (dx * dx + dy * dy) + dz * dz;
    }

private:
    const float* xs_;
    const float* ys_;
    const float* zs_;
    detail::Float4 px_;
    detail::Float4 py_;
    detail::Float4 pz_;
};

// A cell whose lower bound is above this cannot hold a point of float squared distance at most
// `squared` (float distances carry a relative error below 1e-6; tiny ones underflow to 0).
double reachBound(float squared) { return static_cast<double>(squared) * (1.0 + 1e-5) + 1e-36; }

} // namespace

CardPointGrid::CardPointGrid(const std::vector<Vec3f>& points, float cellSize)
    : cell_(cellSize > 1e-6f ? cellSize : 1e-6f) {
    const std::size_t n = points.size();
    std::vector<std::array<int32_t, 3>> cells(n);
    for (std::size_t i = 0; i < n; ++i)
        cells[i] = cellOf(points[i], cell_);
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const std::array<int32_t, 3>& p = cells[a];
        const std::array<int32_t, 3>& q = cells[b];
        if (p[2] != q[2])
            return p[2] < q[2];
        if (p[1] != q[1])
            return p[1] < q[1];
        if (p[0] != q[0])
            return p[0] < q[0];
        return a < b;
    });
    size_ = n;
    const std::size_t stride = n + 3;
    coordinates_.assign(3 * stride, 0.0f);
    indices_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const uint32_t i = order[k];
        const std::array<int32_t, 3>& c = cells[i];
        coordinates_[k] = points[i].x;
        coordinates_[stride + k] = points[i].y;
        coordinates_[2 * stride + k] = points[i].z;
        indices_[k] = i;
        const bool newRow = k == 0 || rows_.back().y != c[1] || rows_.back().z != c[2];
        if (newRow) {
            if (!rows_.empty())
                rows_.back().endCell = static_cast<uint32_t>(cellX_.size());
            rows_.push_back({c[1], c[2], static_cast<uint32_t>(cellX_.size()), 0});
        }
        if (newRow || cellX_.back() != c[0]) {
            cellX_.push_back(c[0]);
            cellStart_.push_back(static_cast<uint32_t>(k));
        }
        for (int a = 0; a < 3; ++a) {
            low_[a] = k == 0 ? c[a] : std::min(low_[a], c[a]);
            high_[a] = k == 0 ? c[a] : std::max(high_[a], c[a]);
        }
    }
    cellStart_.push_back(static_cast<uint32_t>(n));
    if (!rows_.empty())
        rows_.back().endCell = static_cast<uint32_t>(cellX_.size());
    if (rows_.empty())
        return;
    // Up to a few places per point, the box is a plain table: no hashing and no search per row.
    const double box = (static_cast<double>(high_[0]) - low_[0] + 2.0) *
                       (static_cast<double>(high_[1]) - low_[1] + 1.0) *
                       (static_cast<double>(high_[2]) - low_[2] + 1.0);
    if (box <= 8.0 * static_cast<double>(n) + 4096.0) {
        buildPlaceTable();
        return;
    }
    slots_.assign(std::bit_ceil(std::max<std::size_t>(2 * rows_.size(), 16)), kEmpty);
    mask_ = slots_.size() - 1;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        std::size_t h = rowSlot(rows_[r].y, rows_[r].z, mask_);
        while (slots_[h] != kEmpty)
            h = (h + 1) & mask_;
        slots_[h] = static_cast<uint32_t>(r);
    }
}

void CardPointGrid::buildPlaceTable() {
    const auto width = static_cast<std::size_t>(static_cast<int64_t>(high_[0]) - low_[0] + 2);
    const auto height = static_cast<std::size_t>(static_cast<int64_t>(high_[1]) - low_[1] + 1);
    const auto depth = static_cast<std::size_t>(static_cast<int64_t>(high_[2]) - low_[2] + 1);
    // Places of rows without points hold empty ranges (every entry 0).
    firstAtOrAfter_.assign(width * height * depth, 0);
    for (const Row& row : rows_) {
        const std::size_t base =
            (static_cast<std::size_t>(static_cast<int64_t>(row.z) - low_[2]) * height +
             static_cast<std::size_t>(static_cast<int64_t>(row.y) - low_[1])) *
            width;
        uint32_t c = row.firstCell;
        for (std::size_t x = 0; x < width; ++x) {
            while (c < row.endCell &&
                   static_cast<int64_t>(cellX_[c]) - low_[0] < static_cast<int64_t>(x))
                ++c;
            firstAtOrAfter_[base + x] = cellStart_[c];
        }
    }
}

std::size_t CardPointGrid::findRow(int32_t y, int32_t z) const {
    if (y < low_[1] || y > high_[1] || z < low_[2] || z > high_[2])
        return rows_.size();
    for (std::size_t h = rowSlot(y, z, mask_);; h = (h + 1) & mask_) {
        const uint32_t slot = slots_[h];
        if (slot == kEmpty)
            return rows_.size();
        if (rows_[slot].y == y && rows_[slot].z == z)
            return slot;
    }
}

// The cells of the row from fromX to toX in x order, each visited unless it lies beyond the
// bound; visit(first, last) gets a cell's points and returns the squared distance that still
// matters.
template <class Gap, class Visit>
void CardPointGrid::visitRow(const Row& row, const Gap& gapX, int64_t fromX, int64_t toX,
                             double gapYZ, double& bound, const Visit& visit) const {
    const auto first = cellX_.begin() + row.firstCell;
    const auto end = cellX_.begin() + row.endCell;
    for (auto it = std::lower_bound(first, end, fromX); it != end && *it <= toX; ++it) {
        if (gapYZ + gapX.squared(*it) > bound)
            continue;
        const auto c = static_cast<std::size_t>(it - cellX_.begin());
        bound = reachBound(visit(cellStart_[c], cellStart_[c + 1]));
    }
}

template <class Visit>
void CardPointGrid::visitCells(const Vec3f& p, float radius, bool centreFirst,
                               const Visit& visit) const {
    if (!(radius >= 0.0f) || rows_.empty())
        return;
    const int64_t reach = detail::floorToInt64(std::ceil(radius / cell_));
    const AxisReach reachX(p.x, cell_);
    const AxisReach reachY(p.y, cell_);
    const AxisReach reachZ(p.z, cell_);
    const int64_t centre[3] = {reachX.cell(), reachY.cell(), reachZ.cell()};
    int64_t from[3];
    int64_t to[3];
    for (int a = 0; a < 3; ++a) {
        from[a] = std::max<int64_t>(centre[a] - reach, low_[a]);
        to[a] = std::min<int64_t>(centre[a] + reach, high_[a]);
        if (from[a] > to[a])
            return; // no occupied cell in reach
    }
    const ReachTable gx(reachX, from[0], to[0]);
    const ReachTable gy(reachY, from[1], to[1]);
    const ReachTable gz(reachZ, from[2], to[2]);
    double bound = reachBound(radius * radius);
    // A reach wider than the occupied rows (far-flung points, a huge radius) walks the rows in
    // the same order instead of every place in reach.
    const double places = static_cast<double>(std::max<int64_t>(to[2] - from[2] + 1, 0)) *
                          static_cast<double>(std::max<int64_t>(to[1] - from[1] + 1, 0));
    if (places > static_cast<double>(rows_.size())) {
        for (const Row& row : rows_) {
            if (row.z < from[2] || row.z > to[2] || row.y < from[1] || row.y > to[1])
                continue;
            const double gapYZ = gz.squared(row.z) + gy.squared(row.y);
            if (gapYZ <= bound)
                visitRow(row, gx, from[0], to[0], gapYZ, bound, visit);
        }
        return;
    }
    const auto width = static_cast<int64_t>(high_[0]) - low_[0] + 2;
    const auto height = static_cast<int64_t>(high_[1]) - low_[1] + 1;
    // With the place table the points of a row's cells in reach are one range; cells at its
    // ends that lie beyond the bound are left out. Inlined at both calls: a nearest query took
    // a twentieth longer through a call.
    const auto visitRowAt = [&](int64_t y, int64_t z, double gapYZ) __attribute__((always_inline)) {
        if (gapYZ > bound)
            return;
        if (firstAtOrAfter_.empty()) {
            const std::size_t r = findRow(static_cast<int32_t>(y), static_cast<int32_t>(z));
            if (r != rows_.size())
                visitRow(rows_[r], gx, from[0], to[0], gapYZ, bound, visit);
            return;
        }
        int64_t x0 = from[0];
        int64_t x1 = to[0];
        while (x0 <= x1 && gapYZ + gx.squared(x0) > bound)
            ++x0;
        while (x1 >= x0 && gapYZ + gx.squared(x1) > bound)
            --x1;
        if (x0 > x1)
            return;
        const int64_t base = ((z - low_[2]) * height + (y - low_[1])) * width - low_[0];
        const uint32_t first = firstAtOrAfter_[static_cast<std::size_t>(base + x0)];
        const uint32_t last = firstAtOrAfter_[static_cast<std::size_t>(base + x1 + 1)];
        if (first < last)
            bound = reachBound(visit(first, last));
    };
    // The row of p's cell first when asked: it holds the nearest point more often than not.
    const bool centreRow = centreFirst && centre[1] >= from[1] && centre[1] <= to[1] &&
                           centre[2] >= from[2] && centre[2] <= to[2];
    if (centreRow)
        visitRowAt(centre[1], centre[2], gz.squared(centre[2]) + gy.squared(centre[1]));
    for (int64_t z = from[2]; z <= to[2]; ++z) {
        const double gapZ = gz.squared(z);
        if (gapZ > bound)
            continue;
        // Rows at either end already beyond the bound are left out before any is visited; the
        // bound only shrinks, so they would be left out when reached as well.
        int64_t y0 = from[1];
        int64_t y1 = to[1];
        while (y0 <= y1 && gapZ + gy.squared(y0) > bound)
            ++y0;
        while (y1 >= y0 && gapZ + gy.squared(y1) > bound)
            --y1;
        for (int64_t y = y0; y <= y1; ++y)
            if (!(centreRow && y == centre[1] && z == centre[2]))
                visitRowAt(y, z, gapZ + gy.squared(y));
    }
}

template <class Offer>
void CardPointGrid::scanPoints(const Vec3f& p, std::size_t first, std::size_t last, float limit,
                               const Offer& offer) const {
    using namespace detail;
    const ColumnDistances distances(coordinates_, size_ + 3, p);
    for (std::size_t i = first; i < last; i += 4) {
        const Float4 d = distances.at(i);
        auto bits = static_cast<unsigned>(maskBits(d <= broadcast(limit)));
        if (last - i < 4)
            bits &= (1u << (last - i)) - 1u;
        if (bits == 0)
            continue;
        float lanes[4];
        store4(lanes, d);
        for (; bits != 0; bits &= bits - 1) {
            const auto lane = static_cast<std::size_t>(std::countr_zero(bits));
            offer(i + lane, lanes[lane]);
        }
    }
}

void CardPointGrid::nearestIn(const Vec3f& p, std::size_t first, std::size_t last, float& best,
                              std::size_t& found) const {
    using namespace detail;
    const ColumnDistances columns(coordinates_, size_ + 3, p);
    const Float4 laneNumber = lanes(0.0f, 1.0f, 2.0f, 3.0f);
    const Float4 outside = broadcast(std::numeric_limits<float>::quiet_NaN());
    // Lanes past the end are NaN, which neither wins nor matches.
    const auto distances = [&](std::size_t i) {
        const auto left = static_cast<float>(std::min<std::size_t>(last - i, 4));
        return select(laneNumber < broadcast(left), columns.at(i), outside);
    };
    // The least distance first, without a branch on the distances (min4 keeps its second
    // operand unless the first is smaller, so NaN never wins), then where it lies.
    Float4 least = broadcast(std::numeric_limits<float>::infinity());
    for (std::size_t i = first; i < last; i += 4)
        least = min4(distances(i), least);
    const Float4 pairs = min4(evenLanes(least, least), oddLanes(least, least));
    const float smallest = std::min(lane(pairs, 0), lane(pairs, 1));
    if (!(smallest < best || (smallest == best && found != size_)))
        return;
    for (std::size_t i = first; i < last; i += 4)
        if (const auto bits = static_cast<unsigned>(maskBits(distances(i) <= broadcast(smallest)));
            bits != 0) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(bits));
            found = smallest < best ? at : std::min(found, at);
            best = smallest;
            return;
        }
}

CardPointGrid::Match CardPointGrid::nearest(const Vec3f& p, float radius) const {
    float best = radius * radius;
    std::size_t found = size_;
    visitCells(p, radius, true, [&](std::size_t first, std::size_t last) {
        nearestIn(p, first, last, best, found);
        return best;
    });
    if (found == size_)
        return {-1, radius};
    return {static_cast<int64_t>(indices_[found]), std::sqrt(best)};
}

std::vector<uint64_t> CardPointGrid::within(const Vec3f& p, float radius) const {
    std::vector<uint64_t> result;
    const float limit = radius * radius;
    visitCells(p, radius, false, [&](std::size_t first, std::size_t last) {
        scanPoints(p, first, last, limit,
                   [&](std::size_t i, float) { result.push_back(indices_[i]); });
        return limit;
    });
    return result;
}

} // namespace velloran
