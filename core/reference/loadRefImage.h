#pragma once

#include "reference/RefImage.h"

#include <string>

namespace velloran {

// The image file at path with 1 (the mean of red, green and blue), 3 (RGB) or 4 (RGBA)
// channels, values as decoded. Throws std::invalid_argument "loadRefImage: channels is 1, 3 or
// 4" before touching the file, TextureError "cannot read the image <path>" for a UDIM set or
// an image without pixels, and loadTexture's TextureError unchanged.
RefImage loadRefImage(const std::string& path, int channels);

} // namespace velloran
