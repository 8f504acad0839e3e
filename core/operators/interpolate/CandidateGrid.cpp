/*
 * Answers k-nearest searches from lists prepared per grid cell. The constructor boxes the included
 * queries, chooses a cell edge, marks the cells that hold queries and asks the point index for the
 * sources each such cell may need. It then packs their coordinates in groups of four. lookup finds
 * the cell with the same cellOf that marked it and scans its list, or returns false when there is
 * none to use.
 */
#include "operators/interpolate/CandidateGrid.h"

#include "mesh/PointIndex.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace velloran {

namespace {

constexpr std::size_t boundsBlock = 4096;
constexpr std::size_t slotBlock = 64;
// Both thresholds must be met before a grid is built: 100 sources need 4096 queries, 200 sources
// need 6400.
constexpr std::size_t minimumQueries = 4096;
constexpr std::size_t queriesPerSource = 32;
constexpr double maximumCells = 262144.0;
constexpr std::size_t maximumList = 128;

bool finite(const Vec3f& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Rounds up to a multiple of four, 5 to 8, so that lookup can read whole groups of four without
// passing the end of an axis.
std::size_t padded(std::size_t n) { return (n + 3) / 4 * 4; }

// Starts inverted, so the first point sets both corners and merging a block without points changes
// nothing.
struct Bounds {
    std::array<float, 3> low{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    std::array<float, 3> high{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    std::size_t count = 0;

    void add(const Vec3f& p) {
        const std::array<float, 3> c{p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], c[a]);
            high[a] = std::max(high[a], c[a]);
        }
        ++count;
    }
    void add(const Bounds& other) {
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], other.low[a]);
            high[a] = std::max(high[a], other.high[a]);
        }
        count += other.count;
    }
};

// Mean distance from each source to its nearest other source; 0 when none has one.
double meanSpacing(std::span<const Vec3f> sources, const PointIndex& index) {
    std::vector<double> spacing(sources.size(), 0.0);
    parallelFor(
        0, sources.size(),
        [&](std::size_t i) {
            // Asks for two because the nearest hit of a source is itself, or a duplicate at the
            // same place; the second is its nearest other. Duplicates therefore contribute 0.
            std::array<std::size_t, 2> found{};
            std::array<float, 2> d2{};
            if (index.nearest(sources[i], 2, found.data(), d2.data()) == 2)
                spacing[i] = std::sqrt(double(d2[1]));
        },
        256);
    double sum = 0.0;
    for (double s : spacing)
        sum += s;
    return sum / double(sources.size());
}

// One slot's candidate list: the sources nearer to the cell centre than any of the k nearest
// guides of a point in the cell can be; count -1 when that needs more than 128 of them.
struct SlotList {
    // One count per slot of a block, in slot order. The lists themselves follow one another in
    // indices, and a slot with -1 adds nothing there.
    std::vector<int32_t> counts;
    std::vector<uint32_t> indices;
};

} // namespace

// The index must be built over the same sources in the same order, as its results are used to
// index them. An early return leaves built_ unset, which lookup tests first.
CandidateGrid::CandidateGrid(std::span<const Vec3f> sources, const PointIndex& sourceIndex,
                             std::span<const Vec3f> queries,
                             const std::function<bool(std::size_t query)>& include, std::size_t k)
    : neighbourCount_(k) {
    if (sources.empty() || k == 0 || queries.empty() ||
        !std::all_of(sources.begin(), sources.end(), finite))
        return;

    std::vector<uint8_t> included(queries.size());
    const std::size_t blocks = (queries.size() + boundsBlock - 1) / boundsBlock;
    std::vector<Bounds> blockBounds(blocks);
    // Calls include from several threads at once, so it must allow that. Each block fills its own
    // bounds, and they are merged afterwards.
    parallelFor(0, blocks, [&](std::size_t b) {
        const std::size_t end = std::min(queries.size(), (b + 1) * boundsBlock);
        for (std::size_t q = b * boundsBlock; q < end; ++q)
            if (include(q) && finite(queries[q])) {
                included[q] = 1;
                blockBounds[b].add(queries[q]);
            }
    });
    Bounds bounds;
    for (const Bounds& b : blockBounds)
        bounds.add(b);
    if (bounds.count < minimumQueries || bounds.count < queriesPerSource * sources.size())
        return;
    origin_ = {bounds.low[0], bounds.low[1], bounds.low[2]};
    std::array<double, 3> extent{};
    for (int a = 0; a < 3; ++a)
        extent[a] = double(bounds.high[a]) - double(bounds.low[a]);

    // The edge follows the source spacing. If that is 0, as with a single source, it becomes 1/32
    // of the longest side of the query box, and 1 when the box is a point too.
    double edge = meanSpacing(sources, sourceIndex);
    if (!(edge > 0.0))
        edge = std::max({extent[0], extent[1], extent[2]}) / 32.0;
    if (!(edge > 0.0))
        edge = 1.0;

    std::vector<uint32_t> occupied;
    for (int pass = 0;;) {
        std::array<uint64_t, 3> cells{};
        for (int a = 0; a < 3; ++a) {
            // A flat axis still gets one cell.
            const double c = std::ceil(extent[a] / edge);
            cells[a] = c > 1.0 ? uint64_t(c) : 1;
        }
        if (double(cells[0]) * double(cells[1]) * double(cells[2]) > maximumCells) {
            // 1.26 is about the cube root of 2, so each step roughly halves the number of cells in
            // a box that extends along all three axes.
            edge *= 1.26;
            ++pass;
            continue;
        }
        // cellOf reads these four members, so they must be set before the queries are marked.
        cellsX_ = cells[0];
        cellsY_ = cells[1];
        cellsZ_ = cells[2];
        inverseCellSize_ = 1.0 / edge;
        // Several queries may mark one cell at once: relaxed atomic stores of the same value.
        std::vector<std::atomic<uint8_t>> marks(cellsX_ * cellsY_ * cellsZ_);
        parallelFor(
            0, queries.size(),
            [&](std::size_t q) {
                if (included[q])
                    marks[cellOf(queries[q])].store(1, std::memory_order_relaxed);
            },
            256);
        occupied.clear();
        for (std::size_t c = 0; c < marks.size(); ++c)
            if (marks[c].load(std::memory_order_relaxed) != 0)
                occupied.push_back(uint32_t(c));
        // Wants at least 8 included queries per occupied cell on average: 10000 queries in 2000
        // cells fall short, and the edge grows by half.
        if (8 * occupied.size() <= bounds.count || pass == 8)
            break;
        edge *= 1.5;
        ++pass;
    }

    // -1 marks a cell without queries; the others hold their position in occupied.
    cellSlot_.assign(cellsX_ * cellsY_ * cellsZ_, -1);
    for (std::size_t j = 0; j < occupied.size(); ++j)
        cellSlot_[occupied[j]] = int32_t(j);

    // Half the diagonal of a cell, the farthest a point in it can be from the centre: 1.73 for an
    // edge of 2.
    const double radius = edge * 0.5 * std::sqrt(3.0);
    const std::size_t slotBlocks = (occupied.size() + slotBlock - 1) / slotBlock;
    std::vector<SlotList> lists(slotBlocks);
    parallelFor(0, slotBlocks, [&](std::size_t b) {
        std::vector<std::size_t> found(maximumList);
        std::vector<float> d2(maximumList);
        SlotList& list = lists[b];
        const std::size_t end = std::min(occupied.size(), (b + 1) * slotBlock);
        for (std::size_t s = b * slotBlock; s < end; ++s) {
            const uint64_t c = occupied[s];
            const double cell[3] = {double(c % cellsX_), double((c / cellsX_) % cellsY_),
                                    double(c / (cellsX_ * cellsY_))};
            const Vec3f centre{float(double(origin_.x) + (cell[0] + 0.5) * edge),
                               float(double(origin_.y) + (cell[1] + 0.5) * edge),
                               float(double(origin_.z) + (cell[2] + 0.5) * edge)};
            std::size_t wanted =
                std::min({sources.size(), std::max<std::size_t>(16, 2 * k), maximumList});
            std::size_t n = sourceIndex.nearest(centre, wanted, found.data(), d2.data());
            double cover2 = 0.0;
            bool bounded = true;
            for (;;) {
                // far reaches the k-th source from the centre. A point in the cell has k sources
                // within far + radius, and these lie within far + 2 * radius of the centre. With
                // radius 1 and far 3 that is 5, widened slightly to leave room for rounding.
                const double far = std::sqrt(double(d2[std::min(k, n) - 1]));
                const double cover = (2.0 * radius + far) * 1.001 + (far + edge) * 1e-6;
                cover2 = cover * cover;
                // The list is complete once every source was returned or the farthest one found
                // lies beyond the cover.
                if (n == sources.size() || double(d2[n - 1]) > cover2)
                    break;
                // Still inside the cover at the longest list allowed, so the cell is given up and
                // lookup returns false there.
                if (wanted == maximumList) {
                    bounded = false;
                    break;
                }
                // With k = 8 and enough sources the tries are 16, 32, 64 and 128.
                wanted = std::min({sources.size(), 2 * wanted, maximumList});
                n = sourceIndex.nearest(centre, wanted, found.data(), d2.data());
            }
            if (!bounded) {
                list.counts.push_back(-1);
                continue;
            }
            int32_t count = 0;
            while (std::size_t(count) < n && double(d2[std::size_t(count)]) <= cover2)
                list.indices.push_back(uint32_t(found[std::size_t(count++)]));
            list.counts.push_back(count);
        }
    });

    // Blocks cover consecutive slots, so reading them in order gives slot order. Counts 5, -1, 3
    // give slot starts 0, 5, 5, 8 and packet starts 0, 24, 24, 36.
    slotStart_.assign(1, 0);
    slotPacketStart_.assign(1, 0);
    for (const SlotList& list : lists)
        for (int32_t count : list.counts) {
            slotCount_.push_back(count);
            const std::size_t n = count < 0 ? 0 : std::size_t(count);
            slotStart_.push_back(slotStart_.back() + uint32_t(n));
            slotPacketStart_.push_back(slotPacketStart_.back() + 3 * padded(n));
        }
    candidates_.assign(slotStart_.back(), 0);
    packets_.assign(slotPacketStart_.back(), 0.0f);
    parallelFor(0, slotBlocks, [&](std::size_t b) {
        const SlotList& list = lists[b];
        std::size_t next = 0;
        const std::size_t end = std::min(occupied.size(), (b + 1) * slotBlock);
        for (std::size_t s = b * slotBlock; s < end; ++s) {
            const std::size_t n = slotStart_[s + 1] - slotStart_[s];
            const std::size_t e = padded(n);
            const std::size_t p = slotPacketStart_[s];
            for (std::size_t i = 0; i < n; ++i) {
                const uint32_t source = list.indices[next++];
                candidates_[slotStart_[s] + i] = source;
                // A slot's packet holds all x, then all y, then all z, each run padded with zeros.
                packets_[p + i] = sources[source].x;
                packets_[p + e + i] = sources[source].y;
                packets_[p + 2 * e + i] = sources[source].z;
            }
        }
    });
    built_ = true;
}

std::size_t CandidateGrid::cellOf(const Vec3f& point) const {
    // Clamps to the grid: with 10 cells of edge 1, a query on the upper face gives 10 and belongs
    // to cell 9.
    const auto axis = [&](float coordinate, float origin, uint64_t cells) -> uint64_t {
        const double c = (double(coordinate) - double(origin)) * inverseCellSize_;
        if (!(c > 0.0))
            return 0;
        return c >= double(cells - 1) ? cells - 1 : uint64_t(c);
    };
    const uint64_t x = axis(point.x, origin_.x, cellsX_);
    const uint64_t y = axis(point.y, origin_.y, cellsY_);
    const uint64_t z = axis(point.z, origin_.z, cellsZ_);
    // x runs fastest. In a 4 x 3 x 2 grid, cell (1, 2, 1) is 1 + 4 * (2 + 3 * 1) = 21, which the
    // constructor takes apart again to find the cell centre.
    return x + cellsX_ * (y + cellsY_ * z);
}

// Both output arrays need room for k values, filled in ascending distance; count is lower than k
// when there are fewer sources. The point must lie in the box of the included queries, because
// cellOf clamps others into a border cell whose list was not made for them. Nothing is written
// when it returns false.
bool CandidateGrid::lookup(const Vec3f& point, uint64_t* indices, float* distances2,
                           std::size_t& count) const {
    if (!built_ || !finite(point))
        return false;
    const int32_t slot = cellSlot_[cellOf(point)];
    if (slot < 0 || slotCount_[std::size_t(slot)] < 0)
        return false;
    const std::size_t s = std::size_t(slot);
    const std::size_t n = slotStart_[s + 1] - slotStart_[s];
    const std::size_t e = padded(n);
    const float* xs = packets_.data() + slotPacketStart_[s];
    const float* ys = xs + e;
    const float* zs = ys + e;
    const uint32_t* ids = candidates_.data() + slotStart_[s];
    const std::size_t k = neighbourCount_;
    std::size_t held = 0;
    for (std::size_t base = 0; base < n; base += 4) {
        float lane[4];
        for (std::size_t j = 0; j < 4; ++j) {
            const float dx = xs[base + j] - point.x;
            const float dy = ys[base + j] - point.y;
            const float dz = zs[base + j] - point.z;
            lane[j] = dx * dx + dy * dy + dz * dz;
        }
        // The padding lanes were computed with the rest, and base + j < n keeps them out of the
        // result.
        for (std::size_t j = 0; j < 4 && base + j < n; ++j) {
            const float d2 = lane[j];
            // Once k are held, a tie with the farthest does not replace it.
            if (held == k && !(d2 < distances2[k - 1]))
                continue;
            std::size_t at = held < k ? held++ : k - 1;
            // Shifts farther entries up to open a place. With k = 3 and 1, 4, 9 held, a distance
            // of 2 overwrites 9 and leaves 1, 2, 4.
            for (; at > 0 && distances2[at - 1] > d2; --at) {
                distances2[at] = distances2[at - 1];
                indices[at] = indices[at - 1];
            }
            distances2[at] = d2;
            indices[at] = ids[base + j];
        }
    }
    count = held;
    return true;
}

} // namespace velloran
