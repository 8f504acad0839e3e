#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloran::app {

// The record of a card bake on disk, as the document stores it and a groom file names it.
// Every file starts with `prefix`: the folder, '/' separated and ending in '/', then the name
// and "_". An adopted bake has no counts.
struct CardBakeResult {
    std::string prefix;
    // The six maps (Depth, Coverage, Tangent, Attribute, Color, AO), Atlas.json, Preview.png.
    std::vector<std::string> files;
    std::string preview;
    std::string atlas;
    // Per Cards node "<name>:<hash of its strands>", joined by ","; empty for a bake adopted
    // from the folder beside the groom.
    std::string strands;
    // Texels a side of the maps.
    int size = 0;
    uint64_t cards = 0;
    uint64_t triangles = 0;
    // Cards owning an atlas texture.
    uint64_t textures = 0;
    // The progress callback stopped the bake: nothing was written or stored.
    bool stopped = false;
};

} // namespace velloran::app
