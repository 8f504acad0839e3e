#include "strands/StrandSet.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

StrandSet::Extent emptyExtent() {
    constexpr float F = std::numeric_limits<float>::max();
    StrandSet::Extent e;
    e.min = {F, F, F};
    e.max = {-F, -F, -F};
    return e;
}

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
    StrandSet::Extent e = emptyExtent();
    // Any infinite or NaN coordinate makes the sum NaN; one test instead of one per value.
    float finiteSum = 0.0f;
    for (uint64_t s = first; s < last; ++s) {
        float length = 0.0f;
        for (uint64_t i = offsets[s]; i < offsets[s + 1]; ++i) {
            const Vec3f& p = points[i];
            // Comparisons with NaN are false, so a NaN never becomes a bound.
            if (p.x < e.min.x)
                e.min.x = p.x;
            if (p.y < e.min.y)
                e.min.y = p.y;
            if (p.z < e.min.z)
                e.min.z = p.z;
            if (p.x > e.max.x)
                e.max.x = p.x;
            if (p.y > e.max.y)
                e.max.y = p.y;
            if (p.z > e.max.z)
                e.max.z = p.z;
            finiteSum += (p.x - p.x) + (p.y - p.y) + (p.z - p.z);
            if (i > offsets[s])
                length += velloran::length(p - points[i - 1]);
        }
        if (length > e.maxLength)
            e.maxLength = length;
    }
    e.finite = finiteSum == 0.0f;
    return e;
}

} // namespace detail

bool StrandSet::loadCachedExtent(Extent& out) const {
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
    const Extent e = mergeExtents(*blocks);
    storeExtent(e, std::move(blocks));
    return e;
}

StrandSet::Extent StrandSet::extentAfterChange(const StrandSet& previous,
                                               const std::vector<uint32_t>& changed) const {
    std::shared_ptr<std::vector<Extent>> previousBlocks;
    if (previous.extentCached.load()) {
        std::lock_guard lock(previous.extentMutex);
        previousBlocks = previous.blockExtents;
    }
    const uint64_t n = strandCount();
    const uint64_t count = blockCount(n);
    if (!previousBlocks || previousBlocks->size() != count || previous.strandCount() != n ||
        previous.pointCount() != pointCount())
        return extent();
    Extent cached;
    if (loadCachedExtent(cached))
        return cached;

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
