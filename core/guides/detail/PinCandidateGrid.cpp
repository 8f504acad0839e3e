#include "guides/detail/PinCandidateGrid.h"

#include "guides/detail/nearestPinsInTree.h"
#include "mesh/PointIndex.h"
#include "strands/detail/Vec3x4.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velloran::detail {

namespace {

// The sixth nearest pin's distance is checked against the seventh's.
constexpr std::size_t ranked = flowPinsConsidered + 1;
// The tree walk's box bounds round by a few ulps a level (under 1e-5 at 32 levels): with the
// seventh squared distance this far beyond the sixth, no subtree holding one of the six was cut.
constexpr float sixthMargin = 1.0f + 1.0f / 1024.0f;
// Below this the walk's rounding is no longer relative to the distances.
constexpr float smallestSixth = 1e-30f;
// Cells per pin spacing (the median distance from a pin to its sixth neighbour): finer cells
// list fewer candidates but take more memory and time to build; 3 did best of 1.5 to 8 on the
// display benchmark's flow ticks.
constexpr double cellsPerSpacing = 3.0;
constexpr double mostCells = 1 << 18;
// How far each cell and each list's reach are widened, far beyond the rounding of the cell
// lookup and of the squared distances.
constexpr double slack = 1.0 / 1024.0;
constexpr std::size_t cellGrain = 64;
// Pads the lists: its squared distance to any query in the grid overflows to infinity.
constexpr Vec3f far{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max()};

// A candidate as one integer that orders by squared distance, then pin: squared distances are
// never negative or NaN here, so their bits order as they do.
uint64_t rankKey(float square, uint32_t pin) {
    uint32_t bits;
    std::memcpy(&bits, &square, sizeof bits);
    return uint64_t{bits} << 32 | pin;
}

float squareOf(uint64_t key) {
    const auto bits = static_cast<uint32_t>(key >> 32);
    float square;
    std::memcpy(&square, &bits, sizeof square);
    return square;
}

// Puts the smaller key first: conditional moves, no branch.
inline void exchange(uint64_t& a, uint64_t& b) {
    const uint64_t lo = b < a ? b : a;
    b = b < a ? a : b;
    a = lo;
}

// Sorts seven keys by a network of 16 exchanges, written out so that they compile to
// conditional moves: an insertion sort's branches were mispredicted on most queries.
void sortSeven(uint64_t* k) {
    static_assert(ranked == 7);
    exchange(k[0], k[6]);
    exchange(k[2], k[3]);
    exchange(k[4], k[5]);
    exchange(k[0], k[2]);
    exchange(k[1], k[4]);
    exchange(k[3], k[6]);
    exchange(k[0], k[1]);
    exchange(k[2], k[5]);
    exchange(k[3], k[4]);
    exchange(k[1], k[2]);
    exchange(k[4], k[6]);
    exchange(k[2], k[3]);
    exchange(k[4], k[5]);
    exchange(k[1], k[2]);
    exchange(k[3], k[4]);
    exchange(k[5], k[6]);
}

bool isFinite(const Vec3f& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

double squaredDistance(const double* c, const Vec3f& p) {
    const double dx = p.x - c[0];
    const double dy = p.y - c[1];
    const double dz = p.z - c[2];
    return dx * dx + dy * dy + dz * dz;
}

// Appends the input indices of the points of tree range [lo, hi) within `reach` of c.
void pointsWithin(const PointIndex& index, uint32_t lo, uint32_t hi, const double* c, double reach,
                  std::vector<uint32_t>& out) {
    while (lo < hi) {
        const uint32_t m = lo + (hi - lo) / 2;
        const Vec3f p = index.point(m);
        if (squaredDistance(c, p) <= reach * reach)
            out.push_back(index.order()[m]);
        const int axis = index.axes()[m];
        const double delta = c[axis] - (axis == 0 ? p.x : axis == 1 ? p.y : p.z);
        // The lower range lies at or below the node's coordinate, the upper at or above it.
        const bool lower = delta <= reach;
        const bool upper = -delta <= reach;
        if (lower && upper) {
            pointsWithin(index, lo, m, c, reach, out);
            lo = m + 1;
        } else if (lower) {
            hi = m;
        } else if (upper) {
            lo = m + 1;
        } else {
            return;
        }
    }
}

// The median over the pins of the distance to their sixth neighbour.
double pinSpacing(const PointIndex& index, const std::vector<Vec3f>& pins) {
    std::vector<float> squares(pins.size());
    parallelFor(
        0, pins.size(),
        [&](std::size_t i) {
            std::size_t indices[ranked];
            float distances[ranked];
            index.nearest(pins[i], ranked, indices, distances);
            squares[i] = distances[ranked - 1];
        },
        256);
    const auto middle = squares.begin() + static_cast<std::ptrdiff_t>(squares.size() / 2);
    std::nth_element(squares.begin(), middle, squares.end());
    return std::sqrt(static_cast<double>(*middle));
}

// Drops from `list`, nearest the centre first, every pin that seven earlier ones are nearer than
// throughout the box of the given half width about the centre, by a margin far beyond the
// rounding of float squared distances: it is never among the seven nearest of a query in the
// box. Nearer throughout is nearer at the eight corners, as |q - a|² - (1 - margin) |q - b|² is
// convex in q.
void dropOutranked(std::vector<uint32_t>& list, const std::vector<Vec3f>& pins,
                   const double* centre, double halfWidth, std::vector<double>& corners) {
    constexpr double shrink = 1.0 - 1.0 / (1 << 20);
    const std::size_t n = list.size();
    corners.resize(8 * n);
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 8; ++c) {
            const double corner[3] = {centre[0] + ((c & 1) ? halfWidth : -halfWidth),
                                      centre[1] + ((c & 2) ? halfWidth : -halfWidth),
                                      centre[2] + ((c & 4) ? halfWidth : -halfWidth)};
            corners[8 * i + static_cast<std::size_t>(c)] = squaredDistance(corner, pins[list[i]]);
        }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t nearer = 0;
        for (std::size_t j = 0; j < i && nearer < ranked; ++j) {
            bool throughout = true;
            for (std::size_t c = 0; c < 8; ++c)
                throughout &= corners[8 * j + c] < shrink * corners[8 * i + c];
            nearer += throughout;
        }
        if (nearer < ranked)
            list[kept++] = list[i];
    }
    list.resize(kept);
}

// Calls body(b, e) over chunks of [0, n), so that each chunk keeps one scratch list.
template <class Body>
void forEachChunk(std::size_t n, const Body& body) {
    if (n == 0)
        return;
    parallelRange(
        0, n, cellGrain,
        [](const void* ctx, std::size_t b, std::size_t e) {
            (*static_cast<const Body*>(ctx))(b, e);
        },
        &body);
}

} // namespace

PinCandidateGrid::PinCandidateGrid(const PointIndex& index, const std::vector<Vec3f>& pins,
                                   const std::vector<Vec3f>& where) {
    if (pins.size() < ranked || !std::all_of(pins.begin(), pins.end(), isFinite))
        return;
    lattice_ = CellLattice(where, pinSpacing(index, pins) / cellsPerSpacing, mostCells);
    if (lattice_.empty())
        return;
    const double cell = lattice_.cellSize();
    cells_.assign(lattice_.size(), CellList{});
    for (const Vec3f& p : where) {
        const int64_t c = lattice_.cellOf(p);
        if (c >= 0)
            cells_[static_cast<std::size_t>(c)].blocks = 1;
    }
    std::vector<int64_t> listed;
    for (std::size_t c = 0; c < cells_.size(); ++c)
        if (cells_[c].blocks > 0)
            listed.push_back(static_cast<int64_t>(c));
    // A query in the cell widened by the slack is within `half` of its centre, and its seven
    // nearest pins within the centre's seventh neighbour's distance plus `half`.
    const double half = std::sqrt(3.0) * cell * (0.5 + slack);
    const auto candidatesOf = [&](int64_t c, std::vector<uint32_t>& list,
                                  std::vector<double>& corners) {
        double centre[3];
        lattice_.centreOf(static_cast<std::size_t>(c), centre);
        std::size_t near[ranked];
        float unused[ranked];
        index.nearest({static_cast<float>(centre[0]), static_cast<float>(centre[1]),
                       static_cast<float>(centre[2])},
                      ranked, near, unused);
        double seventh = 0.0;
        for (const std::size_t i : near)
            seventh = std::max(seventh, squaredDistance(centre, pins[i]));
        const double reach = (std::sqrt(seventh) + 2.0 * half) * (1.0 + slack);
        list.clear();
        pointsWithin(index, 0, static_cast<uint32_t>(index.size()), centre, reach, list);
        // Nearest first, so that the scan rarely reorders what it has kept.
        std::sort(list.begin(), list.end(), [&](uint32_t a, uint32_t b) {
            const double da = squaredDistance(centre, pins[a]);
            const double db = squaredDistance(centre, pins[b]);
            return da < db || (da == db && a < b);
        });
        dropOutranked(list, pins, centre, cell * (0.5 + slack), corners);
    };
    std::vector<uint32_t> sizes(listed.size());
    forEachChunk(listed.size(), [&](std::size_t b, std::size_t e) {
        std::vector<uint32_t> list;
        std::vector<double> corners;
        for (std::size_t i = b; i < e; ++i) {
            candidatesOf(listed[i], list, corners);
            sizes[i] = static_cast<uint32_t>(list.size() + 3) / 4;
        }
    });
    uint32_t blockCount = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        cells_[static_cast<std::size_t>(listed[i])] = {blockCount, sizes[i]};
        blockCount += sizes[i];
    }
    blocks_.resize(blockCount);
    forEachChunk(listed.size(), [&](std::size_t b, std::size_t e) {
        std::vector<uint32_t> list;
        std::vector<double> corners;
        for (std::size_t i = b; i < e; ++i) {
            candidatesOf(listed[i], list, corners);
            Block* out = &blocks_[cells_[static_cast<std::size_t>(listed[i])].firstBlock];
            for (std::size_t j = 0; j < 4 * std::size_t{sizes[i]}; ++j) {
                const bool pad = j >= list.size();
                const Vec3f p = pad ? far : pins[list[j]];
                Block& block = out[j / 4];
                block.x[j % 4] = p.x;
                block.y[j % 4] = p.y;
                block.z[j % 4] = p.z;
                block.pin[j % 4] = pad ? 0 : list[j];
            }
        }
    });
}

void PinCandidateGrid::prefetch(int64_t cell) const {
    if (cells_.empty() || cell < 0)
        return;
    const CellList& list = cells_[static_cast<std::size_t>(cell)];
    for (uint32_t b = 0; b < list.blocks; ++b)
        __builtin_prefetch(&blocks_[list.firstBlock + b]);
}

bool PinCandidateGrid::nearest(int64_t cell, const Vec3f& query, std::size_t* indices,
                               float* distances) const {
    if (cells_.empty() || cell < 0)
        return false;
    const CellList& list = cells_[static_cast<std::size_t>(cell)];
    if (list.blocks == 0)
        return false;
    const Block* blocks = &blocks_[list.firstBlock];
    const Float4 qx = broadcast(query.x);
    const Float4 qy = broadcast(query.y);
    const Float4 qz = broadcast(query.z);
    // The tree walk's squared distance, to the bit, in each lane.
    const auto distancesTo = [&](const Block& block) {
        const Float4 dx = load4(block.x) - qx;
        const Float4 dy = load4(block.y) - qy;
        const Float4 dz = load4(block.z) - qz;
        return (dx * dx + dy * dy) + dz * dz;
    };
    const auto certain = [](float sixth, float seventh) {
        return sixth >= smallestSixth && seventh > sixth * sixthMargin &&
               seventh <= std::numeric_limits<float>::max();
    };
    // The first seven candidates, nearest the cell's centre, sorted; then the rest, most of
    // them beyond the seventh and passed over four at a time.
    if (list.blocks < 2)
        return false;
    uint64_t best[ranked];
    const auto offer = [&](float square, uint32_t pin) {
        const uint64_t key = rankKey(square, pin);
        if (!(key < best[ranked - 1]))
            return;
        std::size_t s = ranked - 1;
        for (; s > 0 && key < best[s - 1]; --s)
            best[s] = best[s - 1];
        best[s] = key;
    };
    float lane[8];
    store4(lane, distancesTo(blocks[0]));
    store4(lane + 4, distancesTo(blocks[1]));
    for (std::size_t j = 0; j < ranked; ++j)
        best[j] = rankKey(lane[j], blocks[j / 4].pin[j % 4]);
    sortSeven(best);
    offer(lane[ranked], blocks[1].pin[3]);
    for (uint32_t b = 2; b < list.blocks; ++b) {
        const Float4 squares = distancesTo(blocks[b]);
        const int nearer = maskBits(squares < broadcast(squareOf(best[ranked - 1])));
        if (nearer == 0)
            continue;
        store4(lane, squares);
        for (int k = 0; k < 4; ++k)
            if (nearer & (1 << k))
                offer(lane[k], blocks[b].pin[k]);
    }
    float squares[ranked];
    for (std::size_t j = 0; j < ranked; ++j)
        squares[j] = squareOf(best[j]);
    for (std::size_t j = 0; j + 1 < flowPinsConsidered; ++j)
        if (!(squares[j] < squares[j + 1]))
            return false;
    if (!certain(squares[flowPinsConsidered - 1], squares[ranked - 1]))
        return false;
    for (std::size_t j = 0; j < flowPinsConsidered; ++j) {
        indices[j] = static_cast<uint32_t>(best[j]);
        distances[j] = squares[j];
    }
    return true;
}

} // namespace velloran::detail
