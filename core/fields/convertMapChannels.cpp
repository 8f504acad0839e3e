/*
 * Converts interleaved map values between one gray channel and four colour channels, refusing
 * other counts. Gray 0.5 becomes 0.5, 0.5, 0.5 with alpha 1.
 */
#include "fields/convertMapChannels.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {

namespace {

void checkMapChannels(int32_t channels) {
    if (channels != 1 && channels != 4)
        throw std::invalid_argument("convertMapChannels: a map has 1 channel (gray) or 4 (color)");
}

} // namespace

std::vector<float> convertMapChannels(const std::vector<float>& values, int32_t from, int32_t to) {
    checkMapChannels(from);
    checkMapChannels(to);
    if (from == to)
        return values;
    // Integer division drops an incomplete last group: 9 values at 4 channels give 2 groups.
    const std::size_t groups = values.size() / static_cast<std::size_t>(from);
    std::vector<float> out;
    out.reserve(groups * static_cast<std::size_t>(to));
    for (std::size_t i = 0; i < groups; ++i) {
        if (from == 1) {
            const float v = values[i];
            out.insert(out.end(), {v, v, v, 1.0f});
        } else {
            const float* rgba = values.data() + 4 * i;
            // The weights add up to 1, so white stays 1; pure red gives 0.2126. Alpha is dropped.
            const float luminance = (0.7152f * rgba[1] + 0.2126f * rgba[0]) + 0.0722f * rgba[2];
            out.push_back(std::clamp(luminance, 0.0f, 1.0f));
        }
    }
    return out;
}

} // namespace velloran
