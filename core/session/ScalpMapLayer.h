#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
struct TexturePreview;

// One of the groom's maps as the viewport colours the scalp with it.
struct ScalpMapLayer {
    std::string name;
    // "vertices", "guides", the map's own kind ("texture"), or empty: nothing to draw.
    std::string source;
    // 4 for a four-channel scalp map, else 1.
    int32_t channels = 1;
    // "r", "g", "b", "a" or "rgb".
    std::string channel = "rgb";
    // Per vertex of the graph scalp, `channels` floats each, for vertices and guides.
    std::shared_ptr<const std::vector<float>> values;
    // The resolved file of a texture map.
    std::string path;
    // The texture being painted when this is the painted map.
    std::shared_ptr<const TexturePreview> texture;
    // Changes whenever what the layer shows changes.
    uint64_t hash = 0;
};

// Per-vertex values of the cage refined to the level; level 0 shares the given values.
std::shared_ptr<const std::vector<float>>
refineLayerValues(int level, const ScalpMesh& cage,
                  std::shared_ptr<const std::vector<float>> values, int channels);

} // namespace velloran
