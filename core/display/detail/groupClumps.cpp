/*
 * Sorts strands into clumps by giving each strand a 64-bit key, numbering the distinct keys and
 * laying the strand indices out as one contiguous run per clump. Keys come from the channel when
 * there is one, otherwise from a grid sized to the box of the strands' first points. Keys and run
 * sorting are spread over tasks that write disjoint entries, while numbering and placing are
 * serial, so the result doesn't depend on how tasks are scheduled.
 */
#include "display/detail/groupClumps.h"

#include "display/ClumpSet.h"
#include "display/detail/strandChunks.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

namespace velloran::detail {

namespace {

// Strands per task of the group keys and of the first points' box.
constexpr uint64_t groupKeyGrain = 4096;

// Salts of the clump line ids: grouped by the channel, or by grid cells.
constexpr uint64_t channelClumpSalt = 193;
constexpr uint64_t gridClumpSalt = 206;

// The upper bound is exclusive because 2^63 is a float but one more than the largest int64, and
// converting it would be undefined.
bool inInt64Range(float whole) { return whole >= -0x1p63f && whole < 0x1p63f; }

bool isFinitePoint(const Vec3f& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The box of the finite first points; min.x > max.x when there is none.
struct RootBox {
    // Starting inside out lets the first included point set both corners without a special case.
    static constexpr float far = std::numeric_limits<float>::infinity();
    Vec3f min{far, far, far};
    Vec3f max{-far, -far, -far};

    void include(const Vec3f& p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    // b must hold a point: the corners of an empty box are infinite, and including them would
    // stretch this box to infinity.
    void include(const RootBox& b) {
        include(b.min);
        include(b.max);
    }
};

// Each block of strands gets a box of its own, and the boxes are merged afterwards, so tasks share
// no result.
RootBox firstPointBox(const StrandSet& strands) {
    const uint64_t n = strands.strandCount();
    const uint64_t* offsets = strands.offsets.get().data();
    const Vec3f* points = strands.points.get().data();
    // Rounded up so that a partial block counts: 5000 strands make 2 blocks, the second ending at
    // strand 5000.
    std::vector<RootBox> blocks((n + groupKeyGrain - 1) / groupKeyGrain);
    forStrandChunks(
        0, blocks.size(),
        [&](uint64_t b, uint64_t e) {
            for (uint64_t block = b; block < e; ++block) {
                const uint64_t end = std::min(n, (block + 1) * groupKeyGrain);
                for (uint64_t i = block * groupKeyGrain; i < end; ++i) {
                    if (offsets[i] != offsets[i + 1] && isFinitePoint(points[offsets[i]]))
                        blocks[block].include(points[offsets[i]]);
                }
            }
        },
        1);
    RootBox box;
    // Testing x is enough to find the empty boxes, as only points finite on all three axes were
    // included.
    for (const RootBox& b : blocks)
        if (b.min.x <= b.max.x)
            box.include(b);
    return box;
}

// The grid cell of a first point: three 21-bit cell numbers packed into one key.
int64_t gridCellKey(const Vec3f& p, const Vec3f& min, float cell) {
    const float along[3] = {std::floor((p.x - min.x) / cell), std::floor((p.y - min.y) / cell),
                            std::floor((p.z - min.z) / cell)};
    uint64_t key = 0;
    for (const float v : along) {
        if (!inInt64Range(v))
            return strayClumpKey;
        // Cell (1, 2, 3) becomes 1 << 42 | 2 << 21 | 3. The key fills 63 bits at most, so it is
        // never negative and can't collide with strayClumpKey.
        key = key << 21 | (static_cast<uint64_t>(static_cast<int64_t>(v)) & 0x1FFFFF);
    }
    return static_cast<int64_t>(key);
}

std::vector<int64_t> groupKeys(const StrandSet& strands, const std::vector<float>* channel) {
    const uint64_t n = strands.strandCount();
    std::vector<int64_t> keys(n);
    if (channel) {
        const float* values = channel->data();
        forStrandChunks(
            0, n,
            [&](uint64_t b, uint64_t e) {
                for (uint64_t i = b; i < e; ++i)
                    keys[i] = clumpValueKey(values[i]);
            },
            groupKeyGrain);
        return keys;
    }
    const RootBox box = firstPointBox(strands);
    // With no usable first point the box is still inside out and its diagonal infinite, so 1
    // stands in; every strand then gets strayClumpKey anyway.
    const float diagonal = box.min.x <= box.max.x ? length(box.max - box.min) : 1.0f;
    // The cell shrinks with the root of the strand count: 6400 strands give 2 * sqrt(0.01) = 0.2
    // of the diagonal. The lower limit keeps the divisor above zero when all first points
    // coincide.
    const float cell = std::max(2.0f * std::sqrt(64.0f / static_cast<float>(n)) * diagonal, 1e-6f);
    const uint64_t* offsets = strands.offsets.get().data();
    const Vec3f* points = strands.points.get().data();
    forStrandChunks(
        0, n,
        [&](uint64_t b, uint64_t e) {
            for (uint64_t i = b; i < e; ++i) {
                const bool usable =
                    offsets[i] != offsets[i + 1] && isFinitePoint(points[offsets[i]]);
                keys[i] = usable ? gridCellKey(points[offsets[i]], box.min, cell) : strayClumpKey;
            }
        },
        groupKeyGrain);
    return keys;
}

// Each clump's run of (hashMix(id), strand index) pairs sorted, into order.
void sortRuns(ClumpSet& clumps, std::vector<std::pair<uint64_t, uint32_t>>& runs) {
    forStrandChunks(
        0, clumps.clumpCount(),
        [&](uint64_t b, uint64_t e) {
            for (uint64_t c = b; c < e; ++c) {
                const auto first = runs.begin() + clumps.clumpOffsets[c];
                // Pairs compare by hash first and strand index second, so strands with equal ids
                // still have one fixed order.
                std::sort(first, first + clumps.clumpSize(c));
                for (uint32_t k = clumps.clumpOffsets[c]; k < clumps.clumpOffsets[c + 1]; ++k)
                    clumps.order[k] = runs[k].second;
            }
        },
        1);
}

} // namespace

int64_t clumpValueKey(float value) {
    const float whole = std::round(value);
    // NaN fails the range test too.
    return inInt64Range(whole) ? static_cast<int64_t>(whole) : strayClumpKey;
}

// Strand keys 7, 7, 3, 7 give clumps 0, 0, 1, 0, sizes 3 and 1, and offsets 0, 3, 4; strands 0, 1
// and 3 then share the first run and strand 2 has the second.
std::unique_ptr<ClumpSet> groupClumps(const StrandSet& strands, const std::vector<float>* channel,
                                      uint64_t key) {
    const uint64_t n = strands.strandCount();
    const std::vector<int64_t> keys = groupKeys(strands, channel);
    // Numbered by first appearance in strand order; neighbours mostly share a clump, so the
    // last key is tried before the map.
    std::vector<uint32_t> clumpOf(n);
    std::vector<int64_t> clumpKeys;
    std::vector<uint32_t> sizes;
    std::unordered_map<int64_t, uint32_t> numbers;
    int64_t lastKey = 0;
    // UINT32_MAX marks that no key has been looked up yet; lastKey can't tell, as 0 is a valid
    // key.
    uint32_t lastClump = UINT32_MAX;
    for (uint64_t i = 0; i < n; ++i) {
        if (lastClump == UINT32_MAX || keys[i] != lastKey) {
            // The next free number is offered with each lookup and taken only if the key is new,
            // which keeps clumpKeys and sizes indexed by clump number.
            const auto [at, added] =
                numbers.try_emplace(keys[i], static_cast<uint32_t>(clumpKeys.size()));
            if (added) {
                clumpKeys.push_back(keys[i]);
                sizes.push_back(0);
            }
            lastKey = keys[i];
            lastClump = at->second;
        }
        clumpOf[i] = lastClump;
        ++sizes[lastClump];
    }
    auto clumps = std::make_unique<ClumpSet>();
    const uint64_t count = clumpKeys.size();
    clumps->key = key;
    clumps->clumpOffsets.assign(count + 1, 0);
    for (uint64_t c = 0; c < count; ++c)
        clumps->clumpOffsets[c + 1] = clumps->clumpOffsets[c] + sizes[c];
    // A counting sort into the clumps' runs, each strand with its sort key: the runs are then
    // sorted without reading the ids at random (a third of the grouping's time).
    std::vector<uint32_t> cursor(clumps->clumpOffsets.begin(), clumps->clumpOffsets.end() - 1);
    std::vector<std::pair<uint64_t, uint32_t>> runs(n);
    const uint64_t* ids = strands.ids.get().data();
    // Each clump's cursor starts at its offset and moves on by one per strand, ending where the
    // next run begins.
    for (uint64_t i = 0; i < n; ++i)
        runs[cursor[clumpOf[i]]++] = {hashMix(ids[i]), static_cast<uint32_t>(i)};
    clumps->order.resize(n);
    clumps->clumpIds.resize(count);
    const uint64_t salt = channel ? channelClumpSalt : gridClumpSalt;
    // Ids are made from the key rather than the clump number, so a key keeps its id when clumps
    // are numbered differently. The salt separates a channel value from a grid cell with the same
    // key.
    for (uint64_t c = 0; c < count; ++c)
        clumps->clumpIds[c] =
            hashCombine(hashMix(static_cast<uint64_t>(clumpKeys[c])) ^ salt, uint64_t{445667083});
    // Needs the offsets final and order already sized, as it writes order by index.
    sortRuns(*clumps, runs);
    resetClumpChoices(*clumps);
    return clumps;
}

// Also sizes the four arrays to the clump count, so it serves a set that has never had choices.
void resetClumpChoices(ClumpSet& clumps) {
    const uint64_t count = clumps.clumpCount();
    clumps.level.assign(count, 255);
    clumps.culled.assign(count, 0);
    clumps.drawLevel.assign(count, 0);
    clumps.keptCount.assign(count, 0);
}

} // namespace velloran::detail
