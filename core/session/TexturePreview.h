#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// The image of a texture map while it is being painted: RGBA floats, row by row.
struct TexturePreview {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<float> rgba;
};

} // namespace velloran
