/*
 * Converts interleaved 8-bit or 16-bit samples of one to four channels into RGBA floats from 0 to
 * 1. Both overloads share one template, which fills the texels in parallel; each texel writes only
 * its own four floats, so no locking is needed.
 */
#include "images/detail/expandToRgba.h"

#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran::detail {

namespace {

constexpr std::size_t texelGrain = 16384;

template <class Sample>
float scaled(Sample sample, float largest) {
    // A sample above largest is held at 1: with largest 100, 50 gives 0.5 and 120 gives 1.
    return std::min(static_cast<float>(sample) / largest, 1.0f);
}

template <class Sample>
std::vector<float> expand(const Sample* samples, std::size_t texels, int channels, float largest) {
    std::vector<float> pixels(texels * 4);
    const auto count = static_cast<std::size_t>(channels);
    parallelFor(
        0, texels,
        [&](std::size_t i) {
            const Sample* in = samples + i * count;
            float* out = pixels.data() + i * 4;
            const float first = scaled(in[0], largest);
            // One or two channels mean grey, the second being alpha; reading in[2] there would
            // take a sample of a later texel.
            if (count <= 2) {
                out[0] = out[1] = out[2] = first;
                out[3] = count == 2 ? scaled(in[1], largest) : 1.0f;
            } else {
                out[0] = first;
                out[1] = scaled(in[1], largest);
                out[2] = scaled(in[2], largest);
                out[3] = count == 4 ? scaled(in[3], largest) : 1.0f;
            }
        },
        texelGrain);
    return pixels;
}

} // namespace

std::vector<float> expandToRgba(const uint8_t* samples, std::size_t texels, int channels,
                                float largest) {
    return expand(samples, texels, channels, largest);
}

std::vector<float> expandToRgba(const uint16_t* samples, std::size_t texels, int channels,
                                float largest) {
    return expand(samples, texels, channels, largest);
}

} // namespace velloran::detail
