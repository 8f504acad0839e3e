/*
 * Interleaves separate colour and alpha maps into one array of four-byte texels, once their
 * lengths are checked against the size.
 */
#include "exchange/gltf/packRgba.h"

#include "exchange/gltf/gltfCheck.h"

namespace velloran {

std::vector<uint8_t> packRgba(int32_t size, const std::vector<uint8_t>& rgb,
                              const std::vector<uint8_t>& alpha) {
    // A negative size counts as 0 instead of wrapping to a huge side; only two empty maps pass
    // then.
    const std::size_t side = size > 0 ? std::size_t(size) : 0;
    const std::size_t texels = side * side;
    gltfCheck(rgb.size() == 3 * texels && alpha.size() == texels,
              "the baked maps do not match their size");
    std::vector<uint8_t> rgba(4 * texels);
    for (std::size_t i = 0; i < texels; ++i) {
        rgba[4 * i] = rgb[3 * i];
        rgba[4 * i + 1] = rgb[3 * i + 1];
        rgba[4 * i + 2] = rgb[3 * i + 2];
        rgba[4 * i + 3] = alpha[i];
    }
    return rgba;
}

} // namespace velloran
