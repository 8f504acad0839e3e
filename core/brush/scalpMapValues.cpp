/*
 * Reads a named scalp map into plain per-vertex floats for painting and packs painted floats back
 * into the map set. The channel count chosen at the start has to be used for both steps.
 */
#include "brush/scalpMapValues.h"

#include "images/mapChannels.h"

namespace velloran {

int32_t scalpMapChannels(const ScalpMaps& maps, const std::string& name) {
    const auto map = maps.find(name);
    return map != maps.end() && map->second.channels == 4 ? 4 : 1;
}

std::vector<float> scalpMapValues(const ScalpMaps& maps, const std::string& name, int32_t channels,
                                  std::size_t vertexCount, bool* resized) {
    std::vector<float> values;
    if (const auto map = maps.find(name); map != maps.end() && map->second.kind == "vertices")
        values = map->second.values;
    if (resized != nullptr)
        *resized = false;
    if (values.size() != vertexCount * static_cast<std::size_t>(channels)) {
        // A missing map and one of another kind both leave values empty, so neither raises the
        // flag.
        if (resized != nullptr)
            *resized = !values.empty();
        values = convertMapChannels(std::vector<float>(vertexCount, 0.0f), 1, channels);
    }
    return values;
}

ScalpMaps withVertexMap(ScalpMaps maps, const std::string& name, std::vector<float> values,
                        int32_t channels) {
    ScalpMap& map = maps[name];
    map.kind = "vertices";
    map.values = std::move(values);
    // The entry may have been a texture map before, so its texture goes with the change of kind.
    map.texture.clear();
    map.channels = channels;
    return maps;
}

} // namespace velloran
