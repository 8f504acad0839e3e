/*
 * Sorts strands into groups, by a channel's ids or else by the nearest of a set of spread-out root
 * seeds. groupStrands starts with -1 everywhere and calls groupByRoot only when groupByChannel
 * assigned nothing, so the second way finds the groups untouched. groupByRoot puts the usable
 * roots in hashed order, picks seeds through SeedGrid and seedNearby, and then labels the strands
 * in parallel with nearestSeed. The grid must be complete before that last step, which only reads
 * it.
 */
#include "cards/groupStrands.h"

#include "cards/CardsSettings.h"
#include "cards/detail/channelId.h"
#include "strands/StrandSet.h"
#include "strands/detail/wholeToInt64.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace velloran {

namespace {

constexpr std::size_t kNearestSeedGrain = 1024;

// `taken` may be empty or shorter than the strand list; strands past its end count as free.
bool isTaken(const std::vector<uint8_t>& taken, uint64_t s) {
    return s < taken.size() && taken[s] != 0;
}

bool finitePoint(const Vec3f& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Returns whether some strand got a group. One valid id is enough: the strands without an id then
// stay at -1 and are not grouped by root.
bool groupByChannel(const StrandSet& strands, const CardsSettings& settings,
                    const std::vector<uint8_t>& taken, std::vector<int32_t>& groups) {
    if (settings.clumpChannel.empty())
        return false;
    const std::vector<float>* channel = strands.strandChannel(settings.clumpChannel);
    if (channel == nullptr)
        return false;
    std::unordered_map<int64_t, int32_t> groupOf;
    for (uint64_t s = 0; s < groups.size(); ++s) {
        if (isTaken(taken, s))
            continue;
        const int64_t id = detail::strandChannelId(channel, s);
        if (id < 0)
            continue;
        // The map's size is read before the insertion, so a new id gets the next free number and a
        // known id keeps its own: ids 7, 3, 7 become 0, 1, 0.
        groups[s] = groupOf.try_emplace(id, static_cast<int32_t>(groupOf.size())).first->second;
    }
    return !groupOf.empty();
}

// The seeds of root grouping in cells of a little more than their spacing, so that seeds within
// the spacing of a point lie in its cell or the 26 around it. Cells count from the roots' box,
// which keeps the cell numbers small and their rounding far below a cell.
class SeedGrid {
public:
    // The spacing must be above 0, because cellOf divides by the cell size.
    SeedGrid(const Vec3f& origin, float spacing) : origin_(origin), cell_(spacing * 1.05f) {}

    std::array<int64_t, 3> cellOf(const Vec3f& p) const {
        const Vec3f q = p - origin_;
        return {detail::floorToInt64(q.x / cell_), detail::floorToInt64(q.y / cell_),
                detail::floorToInt64(q.z / cell_)};
    }

    // Seeds must be added as 0, 1, 2 and so on, because next_ grows by one entry per call and is
    // later indexed by seed.
    void add(uint32_t seed, const Vec3f& p) {
        const std::array<int64_t, 3> c = cellOf(p);
        for (int a = 0; a < 3; ++a) {
            low_[a] = std::min(low_[a], c[a]);
            high_[a] = std::max(high_[a], c[a]);
        }
        // Each cell holds a linked list: heads_ has its newest seed and next_ leads to the one
        // added before it, ending at kNone.
        const auto [it, added] = heads_.try_emplace(key(c), seed);
        next_.push_back(added ? kNone : it->second);
        if (!added)
            it->second = seed;
    }

    // Calls visit(seed) for every seed in the cell.
    template <class Visit>
    void forEachInCell(int64_t x, int64_t y, int64_t z, const Visit& visit) const {
        const auto it = heads_.find(key({x, y, z}));
        if (it == heads_.end())
            return;
        for (uint32_t s = it->second; s != kNone; s = next_[s])
            visit(s);
    }

    float cell() const { return cell_; }
    const std::array<int64_t, 3>& low() const { return low_; }
    const std::array<int64_t, 3>& high() const { return high_; }

private:
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

    // Cell numbers stay within 21 bits (below 2 sqrt(n) / 1.05 + 1 with n < 2^31 seeds), so
    // the key is exact.
    static uint64_t key(const std::array<int64_t, 3>& c) {
        // A cell number of -1, which a search just outside the box asks for, wraps to 0x1FFFFF. No
        // seed's cell gets that high, so the lookup finds nothing instead of a wrong cell.
        const auto part = [](int64_t v) { return static_cast<uint64_t>(v) & 0x1FFFFFull; };
        return part(c[0]) | (part(c[1]) << 21) | (part(c[2]) << 42);
    }

    Vec3f origin_;
    float cell_;
    std::unordered_map<uint64_t, uint32_t> heads_;
    std::vector<uint32_t> next_;
    // The range starts inside out, so the first seed added sets both ends.
    std::array<int64_t, 3> low_{std::numeric_limits<int64_t>::max(),
                                std::numeric_limits<int64_t>::max(),
                                std::numeric_limits<int64_t>::max()};
    std::array<int64_t, 3> high_{std::numeric_limits<int64_t>::min(),
                                 std::numeric_limits<int64_t>::min(),
                                 std::numeric_limits<int64_t>::min()};
};

// True when a seed lies strictly closer than the spacing; one at exactly that distance does not
// count. Looking at 27 cells is enough only while the grid's cells are at least as wide as the
// spacing passed here.
bool seedNearby(const SeedGrid& grid, const std::vector<Vec3f>& seedRoots, const Vec3f& p,
                float spacing) {
    const std::array<int64_t, 3> c = grid.cellOf(p);
    const float limit = spacing * spacing;
    bool found = false;
    for (int64_t z = c[2] - 1; z <= c[2] + 1 && !found; ++z)
        for (int64_t y = c[1] - 1; y <= c[1] + 1 && !found; ++y)
            for (int64_t x = c[0] - 1; x <= c[0] + 1 && !found; ++x)
                grid.forEachInCell(x, y, z, [&](uint32_t s) {
                    found = found || lengthSquared(seedRoots[s] - p) < limit;
                });
    return found;
}

// The seed nearest to p by squared distance, the earlier on a tie: rings of cells around p's
// cell until no unvisited seed can be as near (a seed in ring r + 1 lies at least about r cells
// away) or every seed was visited. -1 when every distance is NaN.
int32_t nearestSeed(const SeedGrid& grid, const std::vector<Vec3f>& seedRoots, const Vec3f& p) {
    const std::array<int64_t, 3> c = grid.cellOf(p);
    // The number of rings needed to reach the farthest corner of the seeds' cells. It bounds the
    // search even if the early exit below never applies.
    int64_t last = 0;
    for (int a = 0; a < 3; ++a)
        last = std::max({last, c[a] - grid.low()[a], grid.high()[a] - c[a]});
    int64_t best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    const auto visit = [&](uint32_t s) {
        const float d = lengthSquared(seedRoots[s] - p);
        // Seeds do not arrive in index order, as cells list the newest first and rings mix cells,
        // so a tie has to be settled by index. A NaN distance fails both tests and is never
        // chosen.
        if (d < bestDistance || (d == bestDistance && static_cast<int64_t>(s) < best)) {
            bestDistance = d;
            best = s;
        }
    };
    // Rows are cut to the box of cells that hold seeds, which saves lookups when p lies near its
    // edge or outside it.
    const auto from = [&](int a, int64_t r) { return std::max(c[a] - r, grid.low()[a]); };
    const auto to = [&](int a, int64_t r) { return std::min(c[a] + r, grid.high()[a]); };
    for (int64_t r = 0; r <= last; ++r) {
        for (int64_t z = from(2, r); z <= to(2, r); ++z)
            for (int64_t y = from(1, r); y <= to(1, r); ++y) {
                // On the ring's outer z or y layers the whole row belongs to the ring; on the
                // layers between, only the two end cells do. Each cell is thus visited in one ring
                // only.
                if (std::abs(z - c[2]) == r || std::abs(y - c[1]) == r) {
                    for (int64_t x = from(0, r); x <= to(0, r); ++x)
                        grid.forEachInCell(x, y, z, visit);
                } else {
                    grid.forEachInCell(c[0] - r, y, z, visit);
                    if (r > 0)
                        grid.forEachInCell(c[0] + r, y, z, visit);
                }
            }
        // After ring 2 the search stops if the best seed is closer than 1.9 cells; the 0.1 leaves
        // room for rounding in the cell numbers. The test for r >= 1 is needed because reach is
        // negative at r = 0 and its square would pass for a real distance.
        const float reach = (static_cast<float>(r) - 0.1f) * grid.cell();
        if (best >= 0 && r >= 1 && bestDistance < reach * reach)
            break;
    }
    return static_cast<int32_t>(best);
}

void groupByRoot(const StrandSet& strands, const CardsSettings& settings,
                 const std::vector<uint8_t>& taken, std::vector<int32_t>& groups) {
    const uint64_t n = strands.strandCount();
    std::vector<std::pair<uint64_t, uint64_t>> order;
    Vec3f low{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
              std::numeric_limits<float>::infinity()};
    Vec3f high = -low;
    const std::vector<uint64_t>& ids = strands.ids.get();
    for (uint64_t s = 0; s < n; ++s) {
        if (isTaken(taken, s) || strands.strandPointCount(s) == 0)
            continue;
        const Vec3f& root = strands.strandPoints(s)[0];
        // A root that is not finite would spoil the box, and with it the spacing and every cell
        // number.
        if (!finitePoint(root))
            continue;
        // Hashing the id makes the seed order independent of where strands lie. Equal hashes fall
        // back to the strand index in the pair, so the sort has one possible result.
        order.emplace_back(hashMix(ids[s] ^ 0xCA7D5ull), s);
        low = {std::min(low.x, root.x), std::min(low.y, root.y), std::min(low.z, root.z)};
        high = {std::max(high.x, root.x), std::max(high.y, root.y), std::max(high.z, root.z)};
    }
    if (order.empty())
        return;
    std::sort(order.begin(), order.end());
    // A diagonal of 12 with 36 groups wanted gives a spacing of 12 / 6 x 0.5 = 1.
    const int64_t wanted = rootGroupsWanted(settings);
    // Roots closer together than 1e-30 count as one place: every seed may stand there.
    float spacing = length(high - low) / std::sqrt(static_cast<float>(wanted)) * 0.5f;
    if (!(spacing > 1e-30f))
        spacing = 0.0f;

    // With no spacing the cell size only has to be valid for the division, and the distance test
    // below is skipped.
    SeedGrid grid(low, spacing > 0.0f ? spacing : 1.0f);
    std::vector<Vec3f> seedRoots;
    // The first root always becomes a seed, as at least one group is wanted. The loop can end with
    // fewer seeds than wanted when the remaining roots all lie too close to the chosen ones.
    for (const auto& [key, s] : order) {
        if (static_cast<int64_t>(seedRoots.size()) >= wanted)
            break;
        const Vec3f& root = strands.strandPoints(s)[0];
        if (spacing > 0.0f && seedNearby(grid, seedRoots, root, spacing))
            continue;
        // The number given to the grid is the index the root gets in the next line; the two must
        // stay in step, since the searches look up seedRoots by it.
        grid.add(static_cast<uint32_t>(seedRoots.size()), root);
        seedRoots.push_back(root);
    }
    // Each strand occurs once in `order`, so every task writes an entry of its own.
    parallelFor(
        0, order.size(),
        [&](std::size_t i) {
            const uint64_t s = order[i].second;
            groups[s] = nearestSeed(grid, seedRoots, strands.strandPoints(s)[0]);
        },
        kNearestSeedGrain);
}

} // namespace

int64_t rootGroupsWanted(const CardsSettings& settings) {
    if (settings.maxCards <= 0)
        return 60;
    // Held in 64 bits so that the product below cannot overflow. A budget of 100 with 3 cards per
    // clump and 2 layers gives 100 / 6 = 16 groups; a budget of 4 would give 0 and is raised to 1.
    const int64_t perClump = std::max(1, settings.cardsPerClump);
    const int64_t layers = std::clamp(settings.layers, 1, 3);
    return std::max<int64_t>(1, settings.maxCards / (perClump * layers));
}

std::vector<int32_t> groupStrands(const StrandSet& strands, const CardsSettings& settings,
                                  const std::vector<uint8_t>& taken) {
    std::vector<int32_t> groups(strands.strandCount(), -1);
    if (!groupByChannel(strands, settings, taken, groups))
        groupByRoot(strands, settings, taken, groups);
    return groups;
}

} // namespace velloran
