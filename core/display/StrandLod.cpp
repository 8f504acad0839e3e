#include "display/StrandLod.h"

#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "display/detail/clumpSamples.h"
#include "display/detail/groupClumps.h"
#include "display/hashFloats.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <chrono>
#include <future>
#include <system_error>

namespace velloran {

namespace {

// Stands for the clump values of a source grouped by the grid.
constexpr uint64_t gridGroupingSeed = 0x5EED;

// The per-strand channel the set is grouped by; null for the grid.
const std::vector<float>* clumpChannel(const StrandSet& set, const std::string& clumpAttribute) {
    const std::vector<float>* channel =
        clumpAttribute.empty() ? nullptr : set.strandChannel(clumpAttribute);
    return channel && channel->size() == set.strandCount() ? channel : nullptr;
}

// Sets of equal keys group alike: the ids, the offsets and the clump values.
uint64_t groupingKey(const StrandSet& set, const std::vector<float>* channel) {
    const std::vector<uint64_t>& ids = set.ids.get();
    const std::vector<uint64_t>& offsets = set.offsets.get();
    const uint64_t key =
        hashCombine(hashBytesParallel(ids.data(), ids.size() * sizeof(uint64_t)),
                    hashBytesParallel(offsets.data(), offsets.size() * sizeof(uint64_t)));
    return hashCombine(key,
                       channel ? hashBytesParallel(channel->data(), channel->size() * sizeof(float))
                               : gridGroupingSeed);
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
