#pragma once

#include <string>

namespace velloran {

// Whether a parameter text names a texture: it holds "<UDIM>", or its last extension (after a
// dot not followed by a separator) is, ignoring ASCII case, one of png, jpg, jpeg, tga, bmp,
// psd, gif, hdr, pic, pnm, ppm, pgm.
bool isTexturePath(const std::string& path);

} // namespace velloran
