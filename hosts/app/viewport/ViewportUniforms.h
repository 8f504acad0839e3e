#pragma once

#include <array>

namespace velloran::app {

// The uniform block `buf` every viewport shader reads (std140, 160 bytes), written whole once
// per draw item and frame.
struct ViewportUniforms {
    std::array<float, 16> mvp{};      // column-major
    std::array<float, 4> color{};     // the item's tint
    std::array<float, 4> highlight{}; // specular tint and exponent
    std::array<float, 4> camera{};    // the eye, 1
    std::array<float, 4> light{};     // direction towards the light, ambient share
    // Target width and height (at least 1), focal length in pixels (0: no coverage), width
    // scale.
    std::array<float, 4> viewport{};
    // Density, sample count, level-of-detail scale, pass selector.
    std::array<float, 4> lines{};
};
static_assert(sizeof(ViewportUniforms) == 160);

} // namespace velloran::app
