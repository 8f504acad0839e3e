/*
 * Converts between guides, which each own their points and attributes, and a strand set, which
 * keeps them in flat arrays addressed by offsets. Towards strands, the topology is laid out first,
 * then the channels are added, and then the guides fill their own slots in parallel. Towards
 * guides, the usable channels and the strands to keep are chosen first, and the guides are then
 * built in blocks and joined in strand order.
 */
#include "graph/strandsFromGuides.h"

#include "guides/GuideSet.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace velloran {

namespace {

// Guides per unit of parallel work, used as the loop grain in one direction and as the block size
// in the other.
constexpr std::size_t kGuideGrain = 256;
const char* const kPreview = "_preview";

// Names over all guides in order of first appearance, without repeats.
template <class Attributes>
std::vector<std::string> attributeNames(const std::vector<Guide>& guides,
                                        Attributes Guide::*attributes) {
    std::vector<std::string> names;
    for (const Guide& guide : guides)
        for (const auto& entry : guide.*attributes)
            if (std::find(names.begin(), names.end(), entry.first) == names.end())
                names.push_back(entry.first);
    return names;
}

// A channel's values when it has exactly `count` of them, else null.
const std::vector<float>* sizedChannel(const std::vector<float>* values, std::size_t count) {
    return values && values->size() == count ? values : nullptr;
}

} // namespace

std::shared_ptr<const StrandSet> strandsFromGuides(const GuideSet& guideSet) {
    const std::vector<Guide>& guides = guideSet.guides;
    // One guide carrying an attribute is enough to create the channel for the whole set; the other
    // strands then hold the default of 0.
    const std::vector<std::string> strandNames = attributeNames(guides, &Guide::attributes);
    const std::vector<std::string> pointNames = attributeNames(guides, &Guide::pointAttributes);

    auto strands = std::make_shared<StrandSet>();
    std::vector<uint64_t> pointCounts(guides.size());
    for (std::size_t i = 0; i < guides.size(); ++i)
        pointCounts[i] = guides[i].points.size();
    // The point counts determine the offsets, so this precedes the filling of any array. The
    // points need no initial value, because the guides' copies below cover every one of them.
    strands->resetTopology(pointCounts, StrandSet::keepPointsUninitialised);

    // Follows the order of strandNames, so that index c means the same channel in both. The
    // pointers must stay valid while more channels are added.
    std::vector<std::vector<float>*> strandChannels;
    for (const std::string& name : strandNames)
        strandChannels.push_back(&strands->addStrandChannel(name, 0.0f));
    std::vector<std::vector<float>*> pointChannels;
    for (const std::string& name : pointNames)
        pointChannels.push_back(&strands->addPointChannel(name, 0.0f));

    // Write access is obtained once per array before the parallel loop, which then uses plain
    // pointers only.
    uint64_t* ids = strands->ids.mutate(strands->arrayMutex).data();
    StrandRoot* roots = strands->roots.mutate(strands->arrayMutex).data();
    Vec3f* points = strands->points.mutate(strands->arrayMutex).data();
    const uint64_t* offsets = strands->offsets.get().data();
    parallelFor(
        0, guides.size(),
        [&](std::size_t i) {
            const Guide& guide = guides[i];
            ids[i] = guide.id;
            roots[i] = guide.root;
            // Guides with 3 and 5 points start at offsets 0 and 3, so the copied ranges never
            // overlap and need no lock.
            std::copy(guide.points.begin(), guide.points.end(), points + offsets[i]);
            for (std::size_t c = 0; c < strandNames.size(); ++c) {
                const auto value = guide.attributes.find(strandNames[c]);
                if (value != guide.attributes.end())
                    (*strandChannels[c])[i] = value->second;
            }
            for (std::size_t c = 0; c < pointNames.size(); ++c) {
                // Values whose count differs from the guide's points are not copied and the
                // channel stays at 0 there; a longer list would spill into the next guide's range.
                const auto values = guide.pointAttributes.find(pointNames[c]);
                if (values != guide.pointAttributes.end() &&
                    values->second.size() == guide.points.size())
                    std::copy(values->second.begin(), values->second.end(),
                              pointChannels[c]->begin() + static_cast<std::ptrdiff_t>(offsets[i]));
            }
        },
        kGuideGrain);
    return strands;
}

std::shared_ptr<const GuideSet> guidesFromStrands(const StrandSet& strands, bool onlyPreview) {
    const std::size_t n = strands.strandCount();
    const std::size_t pointCount = strands.pointCount();

    // Borrows the strand set's vector, so it must not outlive that set.
    struct Channel {
        std::string name;
        const std::vector<float>* values;
    };
    std::vector<Channel> strandChannels;
    // The preview mark only steers the selection below and is not passed on as an attribute,
    // whether or not onlyPreview is set. Channels of the wrong length are dropped, since makeGuide
    // indexes them unchecked.
    for (const std::string& name : strands.strandChannelNames())
        if (name != kPreview)
            if (const auto* values = sizedChannel(strands.strandChannel(name), n))
                strandChannels.push_back({name, values});
    std::vector<Channel> pointChannels;
    for (const std::string& name : strands.pointChannelNames())
        if (const auto* values = sizedChannel(strands.pointChannel(name), pointCount))
            pointChannels.push_back({name, values});

    // Also null when the channel is missing or has the wrong length, in which case all strands are
    // kept.
    const std::vector<float>* preview =
        onlyPreview ? sizedChannel(strands.strandChannel(kPreview), n) : nullptr;
    std::vector<uint64_t> kept;
    kept.reserve(n);
    // A mark of 0.5 is kept and 0.49 is dropped. Because the test is a negated less-than, a NaN
    // mark is kept too.
    for (uint64_t i = 0; i < n; ++i)
        if (!preview || !((*preview)[i] < 0.5f))
            kept.push_back(i);

    const auto& ids = strands.ids.get();
    const auto& roots = strands.roots.get();
    const auto& offsets = strands.offsets.get();
    const Vec3f* points = strands.points.get().data();
    auto makeGuide = [&](uint64_t i) {
        const uint64_t first = offsets[i];
        // Reading one entry past i works for the last strand because the offsets end with the
        // total point count.
        const uint64_t last = offsets[i + 1];
        Guide guide;
        guide.id = ids[i];
        guide.points.assign(points + first, points + last);
        guide.root = roots[i];
        // The end hint pays off when names arrive in ascending order; in another order the entries
        // come out the same, only slower.
        for (const Channel& channel : strandChannels)
            guide.attributes.emplace_hint(guide.attributes.end(), channel.name,
                                          (*channel.values)[i]);
        for (const Channel& channel : pointChannels)
            guide.pointAttributes.emplace_hint(
                guide.pointAttributes.end(), channel.name,
                std::vector<float>(channel.values->begin() + static_cast<std::ptrdiff_t>(first),
                                   channel.values->begin() + static_cast<std::ptrdiff_t>(last)));
        return guide;
    };

    // A guide allocates a dozen times: build them in parallel blocks, then move them in order.
    const std::size_t blocks = (kept.size() + kGuideGrain - 1) / kGuideGrain;
    std::vector<std::vector<Guide>> built(blocks);
    parallelFor(0, blocks, [&](std::size_t block) {
        const std::size_t end = std::min(kept.size(), (block + 1) * kGuideGrain);
        // Each task touches only its own entry of built, whose size is fixed beforehand, so no
        // lock is needed.
        built[block].reserve(end - block * kGuideGrain);
        for (std::size_t g = block * kGuideGrain; g < end; ++g)
            built[block].push_back(makeGuide(kept[g]));
    });
    auto guideSet = std::make_shared<GuideSet>();
    guideSet->guides.reserve(kept.size());
    // Appending by block number restores strand order, and moving hands over the guides' buffers
    // instead of copying them.
    for (std::vector<Guide>& block : built)
        std::move(block.begin(), block.end(), std::back_inserter(guideSet->guides));
    return guideSet;
}

} // namespace velloran
