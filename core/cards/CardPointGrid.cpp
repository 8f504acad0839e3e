#include "cards/CardPointGrid.h"

#include "strands/detail/wholeToInt64.h"
#include "strands/hash.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <tuple>

namespace velloran {

namespace {

constexpr uint32_t kEmpty = std::numeric_limits<uint32_t>::max();
constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();

int32_t cellCoordinate(float v, float cell) {
    return static_cast<int32_t>(std::clamp(detail::floorToInt64(v / cell), kLowest, kHighest));
}

uint64_t cellKey(const std::array<int32_t, 3>& c) {
    const auto x = static_cast<uint64_t>(static_cast<int64_t>(c[0]));
    const auto y = static_cast<uint64_t>(static_cast<uint32_t>(c[1]));
    const auto z = static_cast<uint64_t>(static_cast<uint32_t>(c[2]));
    return z ^ ((y ^ (x << 21)) << 21);
}

// How far v lies outside the span of cell k along one axis, as a lower bound: the span is
// widened by the rounding of v / cell (below 2^-23 of |k| + 1 cells), and a clamped cell
// reaches to infinity. A NaN v gives 0.
double axisGap(float v, int64_t k, double cell) {
    if (k == kLowest || k == kHighest)
        return 0.0;
    const double slack = (std::fabs(static_cast<double>(k)) + 1.0) * cell * 0x1p-21;
    const double low = static_cast<double>(k) * cell - slack;
    const double high = (static_cast<double>(k) + 1.0) * cell + slack;
    const double x = v;
    if (x < low)
        return low - x;
    if (x > high)
        return x - high;
    return 0.0;
}

// A cell whose lower bound is above this cannot hold a point of float squared distance at most
// `squared` (float distances carry a relative error below 1e-6; tiny ones underflow to 0).
double reachBound(float squared) { return static_cast<double>(squared) * (1.0 + 1e-5) + 1e-36; }

float squaredDistance(const Vec3f& a, const Vec3f& b) { return lengthSquared(a - b); }

} // namespace

CardPointGrid::CardPointGrid(const std::vector<Vec3f>& points, float cellSize)
    : cell_(cellSize > 1e-6f ? cellSize : 1e-6f) {
    const std::size_t n = points.size();
    slots_.assign(std::bit_ceil(std::max<std::size_t>(2 * n, 16)), kEmpty);
    mask_ = slots_.size() - 1;
    std::vector<uint32_t> cellOf(n);
    std::vector<std::size_t> counts;
    for (std::size_t i = 0; i < n; ++i) {
        const Cell c{cellCoordinate(points[i].x, cell_), cellCoordinate(points[i].y, cell_),
                     cellCoordinate(points[i].z, cell_)};
        std::size_t index = findCell(c);
        if (index == cellCount()) {
            index = insertCell(c);
            counts.push_back(0);
        }
        cellOf[i] = static_cast<uint32_t>(index);
        ++counts[index];
    }
    starts_.assign(cellCount() + 1, 0);
    for (std::size_t c = 0; c < cellCount(); ++c)
        starts_[c + 1] = starts_[c] + counts[c];
    points_.resize(n);
    indices_.resize(n);
    std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = next[cellOf[i]]++;
        points_[at] = points[i];
        indices_[at] = i;
    }
    byPlace_.resize(cellCount());
    for (std::size_t c = 0; c < cellCount(); ++c)
        byPlace_[c] = static_cast<uint32_t>(c);
    std::sort(byPlace_.begin(), byPlace_.end(), [&](uint32_t a, uint32_t b) {
        const Cell& p = cells_[a];
        const Cell& q = cells_[b];
        return std::tie(p[2], p[1], p[0]) < std::tie(q[2], q[1], q[0]);
    });
    if (!cells_.empty()) {
        low_ = high_ = cells_.front();
        for (const Cell& c : cells_)
            for (int a = 0; a < 3; ++a) {
                low_[a] = std::min(low_[a], c[a]);
                high_[a] = std::max(high_[a], c[a]);
            }
    }
}

std::size_t CardPointGrid::findCell(const Cell& cell) const {
    for (std::size_t h = hashMix(cellKey(cell)) & mask_;; h = (h + 1) & mask_) {
        const uint32_t slot = slots_[h];
        if (slot == kEmpty)
            return cellCount();
        if (cells_[slot] == cell)
            return slot;
    }
}

std::size_t CardPointGrid::insertCell(const Cell& cell) {
    std::size_t h = hashMix(cellKey(cell)) & mask_;
    while (slots_[h] != kEmpty)
        h = (h + 1) & mask_;
    slots_[h] = static_cast<uint32_t>(cellCount());
    cells_.push_back(cell);
    return cellCount() - 1;
}

// Calls visit(first, last) for the point range of every occupied cell in reach, in visiting
// order; visit returns the squared distance bound that still matters.
template <class Visit>
void CardPointGrid::visitCells(const Vec3f& p, float radius, const Visit& visit) const {
    if (!(radius >= 0.0f) || cells_.empty())
        return;
    const int64_t reach = detail::floorToInt64(std::ceil(radius / cell_));
    const Cell centre{cellCoordinate(p.x, cell_), cellCoordinate(p.y, cell_),
                      cellCoordinate(p.z, cell_)};
    int64_t from[3];
    int64_t to[3];
    for (int a = 0; a < 3; ++a) {
        from[a] = std::max<int64_t>(centre[a] - reach, low_[a]);
        to[a] = std::min<int64_t>(centre[a] + reach, high_[a]);
    }
    const double cell = cell_;
    double bound = reachBound(radius * radius);
    // A reach wider than the occupied cells (far-flung points, a huge radius) walks the occupied
    // cells in the same order instead of every place in reach.
    double places = 1.0;
    for (int a = 0; a < 3; ++a)
        places *= static_cast<double>(std::max<int64_t>(to[a] - from[a] + 1, 0));
    if (places > static_cast<double>(cellCount())) {
        const std::array<float, 3> q{p.x, p.y, p.z};
        for (uint32_t c : byPlace_) {
            const Cell& at = cells_[c];
            bool inReach = true;
            double gap = 0.0;
            for (int a = 0; a < 3; ++a) {
                inReach = inReach && at[a] >= from[a] && at[a] <= to[a];
                const double g = axisGap(q[a], at[a], cell);
                gap += g * g;
            }
            if (inReach && gap <= bound)
                bound = reachBound(visit(starts_[c], starts_[c + 1]));
        }
        return;
    }
    for (int64_t z = from[2]; z <= to[2]; ++z) {
        const double gz = axisGap(p.z, z, cell);
        if (gz * gz > bound)
            continue;
        for (int64_t y = from[1]; y <= to[1]; ++y) {
            const double gy = axisGap(p.y, y, cell);
            const double gzy = gz * gz + gy * gy;
            if (gzy > bound)
                continue;
            for (int64_t x = from[0]; x <= to[0]; ++x) {
                const double gx = axisGap(p.x, x, cell);
                if (gzy + gx * gx > bound)
                    continue;
                const std::size_t c = findCell(
                    {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)});
                if (c == cellCount())
                    continue;
                bound = reachBound(visit(starts_[c], starts_[c + 1]));
            }
        }
    }
}

CardPointGrid::Match CardPointGrid::nearest(const Vec3f& p, float radius) const {
    float best = radius * radius;
    std::size_t found = points_.size();
    visitCells(p, radius, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            const float d = squaredDistance(points_[i], p);
            if (d < best) {
                best = d;
                found = i;
            }
        }
        return best;
    });
    if (found == points_.size())
        return {-1, radius};
    return {static_cast<int64_t>(indices_[found]), std::sqrt(best)};
}

std::vector<uint64_t> CardPointGrid::within(const Vec3f& p, float radius) const {
    std::vector<uint64_t> result;
    const float limit = radius * radius;
    visitCells(p, radius, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i)
            if (squaredDistance(points_[i], p) <= limit)
                result.push_back(indices_[i]);
        return limit;
    });
    return result;
}

} // namespace velloran
