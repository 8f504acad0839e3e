#include "images/sampleMapColor.h"

#include "images/Texture.h"
#include "images/mapChannels.h"

namespace velloran {

namespace {

// The upper bound is tested first, so a single texel gives its centre for every coordinate.
float clampToTexelCentres(float x, int32_t size) {
    const float n = size > 0 ? static_cast<float>(size) : 1.0f;
    const float low = 0.5f / n, high = 1.0f - 0.5f / n;
    if (x > high)
        return high;
    if (x < low)
        return low;
    return x;
}

} // namespace

std::array<float, 4> sampleMapColor(const Texture& texture, float u, float v) {
    return texture.sample(clampToTexelCentres(u, texture.width()),
                          clampToTexelCentres(v, texture.height()));
}

float sampleMapGray(const Texture& texture, float u, float v) {
    const std::array<float, 4> c = sampleMapColor(texture, u, v);
    return luminance(c[0], c[1], c[2]);
}

} // namespace velloran
