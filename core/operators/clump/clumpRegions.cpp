/*
 * Works out a region number per strand, then one per clump centre drawn from the same numbers or
 * from its guide. regionValues either lends the strands' own channel or fills a buffer, so a lent
 * result is valid only as long as the strands keep that channel. regionHash accepts null for "no
 * regions", while centerRegions reads through the pointer and needs real values.
 */
#include "operators/clump/clumpRegions.h"

#include "guides/Guide.h"
#include "mesh/PointIndex.h"
#include "operators/clump/ClumpCenters.h"
#include "operators/clump/strandValues.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <memory>

namespace velloran {

namespace {

constexpr std::size_t kHashBlock = 4096;

} // namespace

RegionValues regionValues(const StrandSet& strands, const std::string& regionChannel, bool tubes,
                          bool featherGrouping) {
    RegionValues regions;
    if (featherGrouping)
        return regions;
    const float* painted = regionChannel.empty() ? nullptr : strandValues(strands, regionChannel);
    if (!tubes) {
        regions.channel = painted;
        return regions;
    }
    // With tubes set, tubeId must exist with a value per strand, as it is read for each one.
    const float* tubeIds = strandValues(strands, "tubeId");
    regions.computed.resize(strands.strandCount());
    parallelFor(
        0, regions.computed.size(),
        [&](std::size_t i) {
            // Floats from 2^23 to 2^24 lie 1 apart, so whole tube ids below 2^23 stay distinct:
            // tubeId 5 gives 8388613. A NaN tubeId fails the test and falls back to the painted
            // region.
            regions.computed[i] =
                tubeIds[i] >= 0.0f ? tubeIds[i] + kTubeRegionBase : (painted ? painted[i] : 0.0f);
        },
        4096);
    return regions;
}

uint64_t regionHash(const float* values, uint64_t count) {
    if (!values)
        return 0;
    // Rounded up so that a short last block counts: 5000 values make 2 blocks, of 4096 and 904.
    std::vector<uint64_t> blocks((count + kHashBlock - 1) / kHashBlock);
    parallelFor(0, blocks.size(), [&](std::size_t b) {
        uint64_t h = hashMix(uint64_t{b} + 1);
        const uint64_t end = std::min<uint64_t>(count, (b + 1) * kHashBlock);
        for (uint64_t i = b * kHashBlock; i < end; ++i)
            h = hashCombine(h, uint64_t{std::bit_cast<uint32_t>(values[i])});
        blocks[b] = h;
    });
    // The block hashes are folded in block order on one thread, so the result does not depend on
    // the thread count.
    uint64_t h = hashMix((count + 0xa53e5beff0bc09f6ull) ^ 0x5fbc5f29b015b087ull);
    for (const uint64_t block : blocks)
        h = hashCombine(h, block);
    return h;
}

CenterRegions centerRegions(const ClumpCenters& centers, const float* values,
                            const StrandSet& strands, const std::vector<Vec3f>& rootPositions,
                            const std::string& regionChannel) {
    CenterRegions result;
    result.regions.resize(centers.size());
    if (!centers.strands.empty()) {
        for (std::size_t c = 0; c < centers.size(); ++c)
            result.regions[c] = values[centers.strands[c]];
        return result;
    }
    std::vector<uint8_t> fromStrand(centers.size(), 0);
    for (std::size_t c = 0; c < centers.size(); ++c) {
        const auto& attributes = centers.guides[c]->attributes;
        const auto found = attributes.find(regionChannel);
        if (found != attributes.end())
            result.regions[c] = found->second;
        else
            fromStrand[c] = 1;
    }
    // When each guide names its region, the point index is never built.
    if (std::find(fromStrand.begin(), fromStrand.end(), 1) == fromStrand.end())
        return result;
    result.fromStrands = true;
    const float* preview = previewValues(strands);
    // Filled in step with roots, so point k of the index is strand candidates[k].
    std::vector<uint64_t> candidates;
    std::vector<Vec3f> roots;
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        if (strands.strandPointCount(i) > 0 && inPreview(preview, i)) {
            candidates.push_back(i);
            roots.push_back(rootPositions[i]);
        }
    const PointIndex index(std::move(roots));
    parallelFor(
        0, centers.size(),
        [&](std::size_t c) {
            if (!fromStrand[c])
                return;
            const std::size_t k = index.nearest(centers.anchors[c]);
            // NaN when no strand qualifies; it compares unequal to every region, itself included.
            result.regions[c] = k == std::size_t(-1) ? std::numeric_limits<float>::quiet_NaN()
                                                     : values[candidates[k]];
        },
        256);
    return result;
}

} // namespace velloran
