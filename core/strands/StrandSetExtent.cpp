/*
 * Computes the bounding box, the longest strand length and a finiteness flag of a strand set, and
 * keeps them cached. The strands are cut into fixed-size blocks that are measured in parallel,
 * each task writing its own slot, and the block results are then merged serially. The merged
 * result and the block table are stored together under a mutex, so a set that differs from an
 * earlier one in a few strands can start from the earlier table and measure again just the blocks
 * those strands fall in.
 */
#include "strands/StrandSet.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

// Neutral start for minima and maxima: merging it with a block's box gives that box. A set without
// points keeps it as it is, so min is above max there.
StrandSet::Extent emptyExtent() {
    constexpr float F = std::numeric_limits<float>::max();
    StrandSet::Extent e;
    e.min = {F, F, F};
    e.max = {-F, -F, -F};
    return e;
}

// Rounds up, so a partly filled last block counts: 0 strands give 0 blocks, one strand gives 1,
// and one strand more than a full block gives 2.
uint64_t blockCount(uint64_t strands) {
    return (strands + StrandSet::extentBlockStrands - 1) / StrandSet::extentBlockStrands;
}

void computeBlock(std::vector<StrandSet::Extent>& blocks, uint64_t b, uint64_t strands,
                  const uint64_t* offsets, const Vec3f* points) {
    const uint64_t first = b * StrandSet::extentBlockStrands;
    blocks[b] = detail::strandRangeExtent(offsets, points, first,
                                          std::min(strands, first + StrandSet::extentBlockStrands));
}

} // namespace

// maxLength and finite start from Extent's own defaults. One block that is not finite makes the
// whole result not finite.
StrandSet::Extent mergeExtents(const std::vector<StrandSet::Extent>& blocks) {
    StrandSet::Extent e = emptyExtent();
    for (const StrandSet::Extent& b : blocks) {
        e.min = {std::min(e.min.x, b.min.x), std::min(e.min.y, b.min.y),
                 std::min(e.min.z, b.min.z)};
        e.max = {std::max(e.max.x, b.max.x), std::max(e.max.y, b.max.y),
                 std::max(e.max.z, b.max.z)};
        e.maxLength = std::max(e.maxLength, b.maxLength);
        e.finite = e.finite && b.finite;
    }
    return e;
}

namespace detail {

StrandSet::Extent strandRangeExtent(const uint64_t* offsets, const Vec3f* points, uint64_t first,
                                    uint64_t last) {
    const StrandSet::Extent empty = emptyExtent();
    float minX = empty.min.x, minY = empty.min.y, minZ = empty.min.z;
    float maxX = empty.max.x, maxY = empty.max.y, maxZ = empty.max.z;
    float maxLength = 0.0f;
    // (x - x) + (y - y) + (z - z) is 0 exactly when all three are finite; summing per point
    // would chain one addition per point, so the largest exponent field is kept instead
    // (all ones, 0x7F800000, only for infinities and NaN): 2.2x faster, same answer.
    uint32_t largestExponent = 0;
    const auto include = [&](const Vec3f& p) {
        // (a < b) ? a : b never takes a NaN a, so a NaN never becomes a bound.
        minX = p.x < minX ? p.x : minX;
        minY = p.y < minY ? p.y : minY;
        minZ = p.z < minZ ? p.z : minZ;
        maxX = p.x > maxX ? p.x : maxX;
        maxY = p.y > maxY ? p.y : maxY;
        maxZ = p.z > maxZ ? p.z : maxZ;
        constexpr uint32_t exponent = 0x7F800000u;
        // 1.0f contributes 0x3F800000, below the limit; a single infinity or NaN lifts the maximum
        // to 0x7F800000, and no later point can lower it.
        largestExponent =
            std::max(largestExponent, std::max(std::bit_cast<uint32_t>(p.x) & exponent,
                                               std::max(std::bit_cast<uint32_t>(p.y) & exponent,
                                                        std::bit_cast<uint32_t>(p.z) & exponent)));
    };
    for (uint64_t s = first; s < last; ++s) {
        const uint64_t begin = offsets[s];
        const uint64_t end = offsets[s + 1];
        // An empty strand has no first point: points[begin] would belong to a later strand or lie
        // past the end.
        if (begin == end)
            continue;
        include(points[begin]);
        float length = 0.0f;
        for (uint64_t i = begin + 1; i < end; ++i) {
            include(points[i]);
            length += velloran::length(points[i] - points[i - 1]);
        }
        // A NaN length fails this comparison and is left out, so maxLength never becomes NaN; the
        // point that caused it still shows in finite.
        if (length > maxLength)
            maxLength = length;
    }
    StrandSet::Extent e;
    e.min = {minX, minY, minZ};
    e.max = {maxX, maxY, maxZ};
    e.maxLength = maxLength;
    e.finite = largestExponent != 0x7F800000u;
    return e;
}

} // namespace detail

bool StrandSet::loadCachedExtent(Extent& out) const {
    // Skips the lock while nothing is cached. The flag is set after both pointers are in place.
    if (!extentCached.load())
        return false;
    std::lock_guard lock(extentMutex);
    if (!cachedExtent)
        return false;
    out = *cachedExtent;
    return true;
}

void StrandSet::storeExtent(const Extent& extent,
                            std::shared_ptr<std::vector<Extent>> blocks) const {
    // Allocated before the lock is taken, which keeps the locked part short. Threads that computed
    // the extent at the same time may each get here; the later one replaces the earlier.
    auto stored = std::make_shared<const Extent>(extent);
    std::lock_guard lock(extentMutex);
    cachedExtent = std::move(stored);
    blockExtents = std::move(blocks);
    extentCached.store(true);
}

StrandSet::Extent StrandSet::extent() const {
    Extent cached;
    if (loadCachedExtent(cached))
        return cached;
    const uint64_t n = strandCount();
    auto blocks = std::make_shared<std::vector<Extent>>(blockCount(n));
    const uint64_t* o = offsets.get().data();
    const Vec3f* p = points.get().data();
    parallelFor(0, blocks->size(), [&](std::size_t b) { computeBlock(*blocks, b, n, o, p); });
    // The merge reads the table, so it has to come before the table is moved into the cache.
    const Extent e = mergeExtents(*blocks);
    storeExtent(e, std::move(blocks));
    return e;
}

// The caller must list every strand whose points differ from those of previous, since a block
// without a listed strand keeps its earlier values.
StrandSet::Extent StrandSet::extentAfterChange(const StrandSet& previous,
                                               const std::vector<uint32_t>& changed) const {
    std::shared_ptr<std::vector<Extent>> previousBlocks;
    if (previous.extentCached.load()) {
        std::lock_guard lock(previous.extentMutex);
        // Sharing ownership keeps the table alive after the lock is released, even if previous
        // replaces its own. This set's mutex is taken later, so the two are not held together
        // here.
        previousBlocks = previous.blockExtents;
    }
    const uint64_t n = strandCount();
    const uint64_t count = blockCount(n);
    // Without an earlier table, or with other strand or point counts, the old blocks cannot be
    // reused and everything is measured.
    if (!previousBlocks || previousBlocks->size() != count || previous.strandCount() != n ||
        previous.pointCount() != pointCount())
        return extent();
    Extent cached;
    if (loadCachedExtent(cached))
        return cached;

    // A copy of the contents, because the earlier table is still shared with previous and other
    // threads may be reading it.
    auto blocks = std::make_shared<std::vector<Extent>>(*previousBlocks);
    // Each block listed once, whatever the order of the indices, so no two tasks share one.
    std::vector<unsigned char> isListed(count);
    std::vector<uint64_t> listed;
    for (const uint32_t c : changed) {
        const uint64_t b = c / extentBlockStrands;
        if (b < count && isListed[b] == 0) {
            isListed[b] = 1;
            listed.push_back(b);
        }
    }
    const uint64_t* o = offsets.get().data();
    const Vec3f* p = points.get().data();
    parallelFor(0, listed.size(),
                [&](std::size_t k) { computeBlock(*blocks, listed[k], n, o, p); });
    const Extent e = mergeExtents(*blocks);
    storeExtent(e, std::move(blocks));
    return e;
}

} // namespace velloran
