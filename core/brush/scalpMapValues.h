#pragma once

#include "fields/ScalpMaps.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// 4 when the groom has a map of that name with 4 channels, else 1 (also without such a map).
int32_t scalpMapChannels(const ScalpMaps& maps, const std::string& name);

// The per-vertex values to paint: the vertex map's values when they hold vertexCount x
// channels, else a fresh map of zeros in the channels ((0, 0, 0, 1) per vertex for 4). The
// optional flag says the map held values of another size (painted on another scalp).
std::vector<float> scalpMapValues(const ScalpMaps& maps, const std::string& name, int32_t channels,
                                  std::size_t vertexCount, bool* resized = nullptr);

// The maps with entry `name` a vertex map of these values (taken over) and channels.
ScalpMaps withVertexMap(ScalpMaps maps, const std::string& name, std::vector<float> values,
                        int32_t channels);

} // namespace velloran
