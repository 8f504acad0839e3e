/*
 * Describes the shafts as feathers of one layer and lays their samples end to end, so that the
 * stored offsets and the returned starts come from one running sum.
 */
#include "operators/propagate/featherLayer.h"

#include "operators/propagate/PropagateSettings.h"
#include "strands/FeatherLayer.h"

namespace velloran {

std::shared_ptr<FeatherLayer> featherLayerFor(const PropagateSettings& settings,
                                              const std::string& name,
                                              const std::vector<uint64_t>& sampleCounts,
                                              const std::vector<float>& featherIds,
                                              std::vector<uint64_t>& sampleStarts) {
    auto layer = std::make_shared<FeatherLayer>();
    layer->name = name;
    layer->groupId = settings.groupId;
    layer->groupName = settings.groupName;
    layer->shaftSides = settings.shaftSides;
    sampleStarts.resize(sampleCounts.size());
    uint64_t running = 0;
    for (std::size_t k = 0; k < sampleCounts.size(); ++k) {
        sampleStarts[k] = running;
        // Counts 3, 0, 4 give starts 0, 3, 3 and append offsets 3 and 7. A count of 1 is skipped
        // too and takes no room in the samples.
        if (sampleCounts[k] <= 1)
            continue;
        running += sampleCounts[k];
        layer->featherOffsets.push_back(running);
        // The ids are 22-bit values: exact as floats and as integers.
        layer->featherIds.push_back(static_cast<int32_t>(featherIds[k]));
    }
    layer->rachisSamples.resize(running);
    return layer;
}

} // namespace velloran
