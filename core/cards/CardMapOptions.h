#pragma once

#include <cstdint>
#include <string>

namespace velloran {

// The card-map part of the export options. The export bake reads resolution, padding and
// supersample; the map file writer the other three.
struct CardMapOptions {
    int32_t resolution = 0; // texels a side; 0 or less: the cards' atlasSize, else 2048
    std::string formatOverride;
    int32_t bitDepthOverride = 0;
    int32_t padding = -1; // texels; negative: automatic
    int32_t supersample = 1;
    std::string nameTemplate = "{name}_{map}";
};

} // namespace velloran
