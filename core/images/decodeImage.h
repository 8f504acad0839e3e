#pragma once

#include "images/Texture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velloran {

// The longest side, in pixels, of an image decodeImage reads: its float copy then stays within
// 4 GiB, and a damaged header (a JPEG may claim 65500 x 65500) cannot make it ask for more. The
// painted maps and atlases the program writes stop at the same side.
inline constexpr int64_t largestImageSide = 16384;

// An image's width and height in pixels, as its header gives them.
struct ImageSize {
    int64_t width = 0;
    int64_t height = 0;
};

// The width and height an image file's header gives, read without decoding a pixel, for every
// format decodeImage reads; nullopt when the file cannot be opened or its header is not one the
// decoder reads whole (decodeImage then says why).
std::optional<ImageSize> readImageSize(const std::string& path);

// Decodes an image file (PNG, JPEG, TGA, BMP, PSD, GIF, HDR, PIC, PNM) into RGBA floats, rows
// from the top: grey becomes red = green = blue, a missing alpha 1; 8-bit samples are divided
// by 255, 16-bit ones by 65535, binary PGM and PPM samples by the header's maximum value, HDR
// values kept. JPEG goes through libjpeg-turbo, the rest through stb_image. Throws TextureError
// "cannot read '<path>': " and the decoder's reason, "...': empty image", "...': the file is
// shorter than its header says" when the file ends before its image does, "...': the image is
// <w> x <h> pixels, over the 16384 pixels a side this program reads; scale it down to fit" before
// anything is allocated, "...': the maximum sample value is 0 (PGM and PPM allow 1 to 65535)" (or
// "is larger than 65535 ...", or "...': the width has a sign ..." for any of the three numbers),
// or "...': plain (ASCII) PGM files are not read; save it as a binary PGM (P5)" (PBM and PPM
// alike).
std::unique_ptr<Texture::Image> decodeImage(const std::string& path);

// Whether the file starts with "P5" or "P6" (binary PGM or PPM); false when it cannot be read.
bool isBinaryPnm(const std::string& path);

} // namespace velloran
