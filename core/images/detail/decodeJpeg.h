#pragma once

#include "images/Texture.h"
#include "images/decodeImage.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace velloran::detail {

// Whether the bytes open with a JPEG's start-of-image marker (FF D8).
bool startsAsJpeg(const unsigned char* bytes, std::size_t size);

// The width and height in the header of the JPEG open in `file` (read from its start), read
// without decoding; nullopt when libjpeg cannot read the header (decodeJpeg then says why).
std::optional<ImageSize> readJpegSize(std::FILE* file);

// Decodes the JPEG open in `file` (read from its start) with libjpeg-turbo into RGBA floats,
// rows from the top, each sample divided by 255; grey fills red, green and blue, CMYK becomes
// RGB, alpha is 1 and bits 8. Throws TextureError "cannot read '<path>': " and libjpeg's reason,
// or "...': the file is shorter than its header says" when the file ends inside its image.
std::unique_ptr<Texture::Image> decodeJpeg(std::FILE* file, const std::string& path);

} // namespace velloran::detail
