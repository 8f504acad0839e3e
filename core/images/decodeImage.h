#pragma once

#include "images/Texture.h"

#include <memory>
#include <string>

namespace velloran {

// Decodes an image file (PNG, JPEG, TGA, BMP, PSD, GIF, HDR, PIC, PNM) into RGBA floats, rows
// from the top: grey becomes red = green = blue, a missing alpha 1; 8-bit samples are divided
// by 255, 16-bit ones by 65535, binary PGM and PPM samples by the header's maximum value, HDR
// values kept. JPEG goes through libjpeg-turbo, the rest through stb_image. Throws TextureError
// "cannot read '<path>': " and the decoder's reason, "...': empty image", "...': the file is
// shorter than its header says" when the file ends before its image does, or "...': the
// maximum sample value is 0 (PGM and PPM allow 1 to 65535)" (or "is larger than 65535 ...").
std::unique_ptr<Texture::Image> decodeImage(const std::string& path);

// Whether the file starts with "P5" or "P6" (binary PGM or PPM); false when it cannot be read.
bool isBinaryPnm(const std::string& path);

} // namespace velloran
