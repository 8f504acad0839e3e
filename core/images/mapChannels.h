#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

class Texture;

// Channel masks of scalp maps: bit 0 red (or gray), 1 green, 2 blue, 3 alpha.

// 1 for a one-channel map, the mask's four bits otherwise.
inline int32_t effectiveChannelMask(int32_t channels, int32_t mask) {
    return channels == 1 ? 1 : (mask & 15);
}

// The mask of letters of "rgba" in any case, repeats allowed. Throws std::invalid_argument
// "channels are letters of rgba, not '<text>'" or "name at least one channel of rgba".
int32_t parseChannelMask(const std::string& text);

// The letters of "rgba" whose bits are set, in that order.
std::string channelMaskName(int32_t mask);

// Throws std::invalid_argument "<name>: a map has 1 channel (gray) or 4 (color)" unless channels
// is 1 or 4.
void checkMapChannels(int32_t channels, const std::string& name);

// Throws std::invalid_argument when the texture is a UDIM tile set: a scalp map is one image.
void checkSingleImage(const Texture& texture);

// Rec. 709 luminance, summed in this order so every caller rounds alike.
inline float luminance(float red, float green, float blue) {
    return (0.7152f * green + 0.2126f * red) + 0.0722f * blue;
}

// A map converted between 1 and 4 channels: equal counts copy, a gray value v becomes
// (v, v, v, 1), a colour its luminance clamped to [0, 1]; a trailing partial group is dropped.
// Throws as checkMapChannels under the name "convertMapChannels".
std::vector<float> convertMapChannels(const std::vector<float>& values, int32_t from, int32_t to);

} // namespace velloran
