/*
 * Collects what an export needs to know about feather layers: their group names and whether there
 * is geometry to write.
 */
#include "exchange/featherLayerNames.h"

#include "strands/FeatherLayer.h"

namespace velloran {

std::map<int32_t, std::string>
featherLayerNames(const std::vector<std::shared_ptr<const FeatherLayer>>& layers) {
    // An existing key is left alone by emplace, so layers (3, "a") and (3, "b") give only 3 to
    // "a".
    std::map<int32_t, std::string> names;
    for (const std::shared_ptr<const FeatherLayer>& layer : layers)
        if (layer && layer->groupId > 0 && !layer->groupName.empty())
            names.emplace(layer->groupId, layer->groupName);
    return names;
}

bool anyFeatherLayerPoints(const std::vector<std::shared_ptr<const FeatherLayer>>& layers) {
    for (const std::shared_ptr<const FeatherLayer>& layer : layers)
        if (layer && !layer->rachisSamples.empty())
            return true;
    return false;
}

} // namespace velloran
