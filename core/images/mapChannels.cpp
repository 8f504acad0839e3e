/*
 * Checks and converts the channel side of scalp maps: letters to a bit mask and back, the
 * channel-count and single-image rules, and values between gray and colour. The checks report by
 * throwing std::invalid_argument, so the code after a call can rely on the rule.
 */
#include "images/mapChannels.h"

#include "images/Texture.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {

int32_t parseChannelMask(const std::string& text) {
    // Each letter sets its own bit, so order and repeats don't matter: "bRr" gives 4 | 1 = 5.
    int32_t mask = 0;
    for (const char c : text) {
        switch (c) {
        case 'r':
        case 'R':
            mask |= 1;
            break;
        case 'g':
        case 'G':
            mask |= 2;
            break;
        case 'b':
        case 'B':
            mask |= 4;
            break;
        case 'a':
        case 'A':
            mask |= 8;
            break;
        default:
            throw std::invalid_argument("channels are letters of rgba, not '" + text + "'");
        }
    }
    // Only empty text gets here with 0, as a character outside the set has already thrown.
    if (mask == 0)
        throw std::invalid_argument("name at least one channel of rgba");
    return mask;
}

std::string channelMaskName(int32_t mask) {
    std::string name;
    // Bits above 3 are ignored, and mask 0 gives an empty name; mask 5 gives "rb".
    for (int bit = 0; bit < 4; ++bit)
        if (mask & (1 << bit))
            name += "rgba"[bit];
    return name;
}

void checkMapChannels(int32_t channels, const std::string& name) {
    if (channels != 1 && channels != 4)
        throw std::invalid_argument(name + ": a map has 1 channel (gray) or 4 (color)");
}

void checkSingleImage(const Texture& texture) {
    if (!texture.image())
        throw std::invalid_argument("a scalp map is one image over UVs 0-1: UDIM tile sets "
                                    "can't be used as scalp maps");
}

std::vector<float> convertMapChannels(const std::vector<float>& values, int32_t from, int32_t to) {
    checkMapChannels(from, "convertMapChannels");
    checkMapChannels(to, "convertMapChannels");
    if (from == to)
        return values;
    // Counts whole groups: 10 values read as colours make 2 groups, and the last 2 values are left
    // out.
    const std::size_t groups = values.size() / static_cast<std::size_t>(from);
    std::vector<float> out;
    out.reserve(groups * static_cast<std::size_t>(to));
    for (std::size_t i = 0; i < groups; ++i) {
        if (from == 1) {
            const float v = values[i];
            out.insert(out.end(), {v, v, v, 1.0f});
        } else {
            const float* rgba = values.data() + 4 * i;
            // Alpha takes no part, so an opaque and a transparent pixel of one colour give the
            // same gray.
            out.push_back(std::clamp(luminance(rgba[0], rgba[1], rgba[2]), 0.0f, 1.0f));
        }
    }
    return out;
}

} // namespace velloran
