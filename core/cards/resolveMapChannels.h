#pragma once

#include "cards/CardMapPreset.h"
#include "cards/CardMaps.h"
#include "cards/MapChannelSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// How one channel of a map file reads the bake.
struct MapChannelPacking {
    const CardMaps* maps = nullptr;
    const std::vector<float>* translucency = nullptr; // when a channel asks for it
    bool srgb = false;                                // colour channels sRGB-encoded
    bool directx = false;                             // the normal's second component negated
};

// Stores the channel's value (1 minus it when inverted, unclamped) at texel t * channelCount +
// index of `pixels`, for every texel, rows in parallel; touches no other sample.
void packMapChannels(const MapChannelPacking& packing, const MapChannelSource& channel,
                     float* pixels, int32_t channelCount, int32_t index);

// The interleaved float pixels of one preset file and its channel count (0 when nothing is
// kept, else 1, 3 or 4; two channels give three, the third 0). An optional iridescence channel
// is dropped when the maps have none. `format` is normalised; `translucency` is the export's
// cache, filled the first time a file asks for translucency. The file must have passed
// validation, else parseMapChannel's errors pass through.
std::vector<float> resolveMapChannels(const CardMaps& maps, const CardMapFile& file,
                                      const std::string& normal, const std::string& format,
                                      int32_t& channelCount, std::vector<float>& translucency);

// The same with a format text, normalised here, and a cache of its own.
std::vector<float> resolveMapChannels(const CardMaps& maps, const CardMapFile& file,
                                      const std::string& normal, const std::string& format,
                                      int32_t& channelCount);

} // namespace velloran
