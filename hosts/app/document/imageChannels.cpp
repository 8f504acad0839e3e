#include "app/document/imageChannels.h"

#include <cstddef>

namespace velloran::app {

int imageChannels(const Texture::Image& image) {
    const std::vector<float>& p = image.pixels;
    for (std::size_t i = 0; i + 3 < p.size(); i += 4) {
        // Written as equalities so that a NaN makes the texel count as coloured.
        if (!(p[i] == p[i + 1] && p[i + 1] == p[i + 2] && p[i + 3] == 1.0f))
            return 4;
    }
    return 1;
}

} // namespace velloran::app
