#pragma once

#include "images/Texture.h"

namespace velloran::app {

// 4 when any texel is not grey (red, green and blue unequal) or not opaque (alpha other than
// 1), a NaN counting as unequal; else 1.
int imageChannels(const Texture::Image& image);

} // namespace velloran::app
