#include "display/StrandLod.h"

#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "display/detail/clumpSamples.h"
#include "display/detail/groupClumps.h"
#include "display/detail/hashBlocks.h"
#include "display/detail/strandChunks.h"
#include "display/hashFloats.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <system_error>

namespace velloran {

namespace {

// Stands for the clump values of a source grouped by the grid.
constexpr uint64_t gridGroupingSeed = 0x5EED;
// Strands per block of the roots' hash.
constexpr uint64_t rootHashBlock = 4096;

// The per-strand channel the set is grouped by; null for the grid.
const std::vector<float>* clumpChannel(const StrandSet& set, const std::string& clumpAttribute) {
    const std::vector<float>* channel =
        clumpAttribute.empty() ? nullptr : set.strandChannel(clumpAttribute);
    return channel && channel->size() == set.strandCount() ? channel : nullptr;
}

// Content hash of every strand's first point, bit for bit (a zero point for a strand without
// points, which the offsets tell apart): hashBytes of the array of the hashBytes of each block
// of rootHashBlock roots, the same at any thread count.
uint64_t hashRoots(const StrandSet& set) {
    // Blocks gathered per task and hashed side by side: at 1M strands of 16 points on one
    // thread one hash chain added 22 ms to a setSource (of 25), four 9, mostly reading roots.
    constexpr uint64_t blocksPerTask = 4;
    const uint64_t n = set.strandCount();
    const uint64_t* offsets = set.offsets.get().data();
    const Vec3f* points = set.points.get().data();
    const uint64_t blocks = (n + rootHashBlock - 1) / rootHashBlock;
    std::vector<uint64_t> blockHashes(blocks);
    detail::forStrandChunks(
        0, (blocks + blocksPerTask - 1) / blocksPerTask,
        [&](uint64_t b, uint64_t e) {
            std::vector<Vec3f> roots(blocksPerTask * rootHashBlock);
            for (uint64_t task = b; task < e; ++task) {
                const uint64_t firstBlock = task * blocksPerTask;
                const uint64_t first = firstBlock * rootHashBlock;
                const uint64_t end = std::min(n, first + blocksPerTask * rootHashBlock);
                for (uint64_t i = first; i < end; ++i)
                    roots[i - first] = offsets[i] != offsets[i + 1] ? points[offsets[i]] : Vec3f{};
                detail::hashBlocks(
                    roots.data(), (end - first) * sizeof(Vec3f), rootHashBlock * sizeof(Vec3f), 0,
                    std::min(blocksPerTask, blocks - firstBlock), blockHashes.data() + firstBlock);
            }
        },
        1);
    return hashBytes(blockHashes.data(), blockHashes.size() * sizeof(uint64_t));
}

// Sets of equal keys group alike: the ids, the offsets, and the clump values or, for the grid,
// the roots it places in cells. Beside a channel the roots take no part: the grouping does not
// read them, and a groom on a moving scalp keeps its clumps.
uint64_t groupingKey(const StrandSet& set, const std::vector<float>* channel) {
    const std::vector<uint64_t>& ids = set.ids.get();
    const std::vector<uint64_t>& offsets = set.offsets.get();
    const uint64_t key =
        hashCombine(hashBytesParallel(ids.data(), ids.size() * sizeof(uint64_t)),
                    hashBytesParallel(offsets.data(), offsets.size() * sizeof(uint64_t)));
    return hashCombine(key,
                       channel ? hashBytesParallel(channel->data(), channel->size() * sizeof(float))
                               : hashCombine(gridGroupingSeed, hashRoots(set)));
}

} // namespace

StrandLod::StrandLod() : clumps_(std::make_unique<ClumpSet>()) {}

StrandLod::~StrandLod() = default;

void StrandLod::setSource(std::shared_ptr<const StrandSet> strands,
                          const std::string& clumpAttribute) {
    if (strands && strands == source_)
        return;
    source_ = std::move(strands);
    dropClumpLines();
    if (!source_ || source_->strandCount() == 0) {
        clumps_ = std::make_unique<ClumpSet>();
        selection_ = LodSelection{};
        hasWidths_ = false;
        ++clumpGeneration_;
        return;
    }
    const StrandSet& set = *source_;
    hasWidths_ = hasStrandWidths(set);
    const std::vector<float>* channel = clumpChannel(set, clumpAttribute);
    const uint64_t key = groupingKey(set, channel);
    const StrandSet::Extent extent = set.extent();
    if (extent.min.x > extent.max.x) {
        center_ = {};
        radius_ = 0.0f;
    } else {
        center_ = (extent.min + extent.max) / 2.0f;
        radius_ = length(extent.max - extent.min) / 2.0f;
    }
    if (key != clumps_->key || clumps_->clumpCount() == 0) {
        usesClumpAttribute_ = channel != nullptr;
        std::unique_ptr<ClumpSet> next;
        if (previousClumps_ && previousClumps_->key == key && previousClumps_->clumpCount() > 0) {
            next = std::move(previousClumps_);
            detail::resetClumpChoices(*next);
        } else if (aheadClumps_.valid() && aheadKey_ == key) {
            next = aheadClumps_.get();
        } else {
            next = detail::groupClumps(set, channel, key);
        }
        previousClumps_ = std::move(clumps_);
        clumps_ = std::move(next);
        ++clumpGeneration_;
        selection_ = LodSelection{};
    }
    buildSamples();
}

void StrandLod::groupAhead(std::shared_ptr<const StrandSet> strands,
                           const std::string& clumpAttribute) {
    const bool seen = !aheadSource_.owner_before(strands) && !strands.owner_before(aheadSource_);
    if (!strands || strands->strandCount() == 0 || seen || strands == source_)
        return;
    // One grouping ahead at a time: a set that comes while one runs is tried again later.
    if (aheadClumps_.valid() &&
        aheadClumps_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    const std::vector<float>* channel = clumpChannel(*strands, clumpAttribute);
    const uint64_t key = groupingKey(*strands, channel);
    aheadSource_ = strands;
    aheadKey_ = key;
    if (key == clumps_->key || (previousClumps_ && previousClumps_->key == key)) {
        aheadClumps_ = {};
        return;
    }
    // At 1M strands grouping held a commit's first frame 25-45 ms: the groom behind a stroke's
    // preview is grouped while the stroke goes on.
    try {
        aheadClumps_ = std::async(std::launch::async, [strands = std::move(strands), channel, key] {
            return detail::groupClumps(*strands, channel, key);
        });
    } catch (const std::system_error&) {
        // No thread to be had: setSource groups the set when it comes.
        aheadClumps_ = {};
    }
}

void StrandLod::buildSamples() {
    detail::buildClumpSamples(*clumps_, *source_, center_, hasWidths_);
    ++sampleGeneration_;
    dropClumpLines();
}

void StrandLod::dropClumpLines() {
    clumpLineCache_.reset();
    clumpLineCacheKey_ = 0;
}

uint64_t StrandLod::segmentCount(int32_t range) const {
    if (!source_ || range < 0 || range >= lodRangeCount)
        return 0;
    return selection_.segmentCounts[range];
}

} // namespace velloran
