#pragma once

#include <cstdint>
#include <string>

namespace velloran {

// One painted map of a groom as the groom file lists it under its name.
struct MapCatalogEntry {
    std::string kind = "vertices"; // "vertices" or "texture"
    std::string texture;           // the image path of a texture map, as stored
    int32_t channels = 1;          // 1 or 4

    bool operator==(const MapCatalogEntry&) const = default;
};

} // namespace velloran
