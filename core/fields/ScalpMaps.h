#pragma once

#include "graph/MapCatalogEntry.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velloran {

// One painted map of a groom: a value per scalp vertex or a texture image at the scalp's UVs.
struct ScalpMap {
    std::string kind = "vertices"; // "vertices" or "texture"
    std::vector<float> values;     // vertex maps: channels values per vertex, vertex-major
    std::string texture;           // texture maps: the image path as given
    int32_t channels = 1;          // 1 or 4 (red, green, blue, alpha)

    bool operator==(const ScalpMap&) const = default;
};

// The groom's maps by name, in byte order of the names.
using ScalpMaps = std::map<std::string, ScalpMap>;

// The "scalpMaps" section text read: the empty text and null are no maps. Throws
// std::runtime_error "scalpMaps: ..." for bad JSON, a map that is not an object, an unknown kind
// or a channel count other than 1 or 4, and the JSON library's type error for a member of the
// wrong type; never a partial set.
ScalpMaps readScalpMaps(const std::string& text);

// The compact section text, vertex values rounded to three decimals; no maps give the empty
// text.
std::string writeScalpMaps(const ScalpMaps& maps);

// Content hash of every name, kind, texture, channel count and value bit pattern.
uint64_t scalpMapsHash(const ScalpMaps& maps);

// The catalogue: every map's kind, texture and channel count, without values.
std::map<std::string, MapCatalogEntry> buildScalpMapLayers(const ScalpMaps& maps);

} // namespace velloran
