#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// One image of encodePngs: 8-bit pixels owned by the caller (null is refused).
struct PngImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;
    const std::vector<uint8_t>* pixels = nullptr;
};

// The input check of the 8-bit compressed encoder: std::invalid_argument "encodePng: bad size
// or channels" (a size not above 0, channels outside 1-4) or "encodePng: pixel count does not
// match the size".
void encodePng(int32_t width, int32_t height, int32_t channels, const std::vector<uint8_t>& pixels);

// 8-bit PNG bytes, rows filtered adaptively and compressed with zlibCompress; encodePng's
// errors.
std::vector<uint8_t> compressedPng(int32_t width, int32_t height, int32_t channels,
                                   const std::vector<uint8_t>& pixels);

// 16-bit PNG bytes of host-order samples; std::invalid_argument "encodePng16: bad size or
// channels" or "encodePng16: pixel count does not match the size".
std::vector<uint8_t> encodePng16(int32_t width, int32_t height, int32_t channels,
                                 const std::vector<uint16_t>& samples);

// compressedPng of each image, one task per image, after checking every image first
// (std::invalid_argument "encodePngs: an image has no pixels", or encodePng's errors).
std::vector<std::vector<uint8_t>> encodePngs(const std::vector<PngImage>& images);

// compressedPng written to the file; its errors, then std::runtime_error "can't write <path>".
void writeCompressedPng(const std::string& path, int32_t width, int32_t height, int32_t channels,
                        const std::vector<uint8_t>& pixels);

// encodePng16 written to the file; its errors, then "can't write <path>".
void writePng16File(const std::string& path, int32_t width, int32_t height, int32_t channels,
                    const std::vector<uint16_t>& samples);

// encodePngs, then the i-th PNG to the i-th path in order; std::invalid_argument
// "writeCompressedPngs: a path per image" when the counts differ. The first failed write
// throws and leaves the files already written.
void writeCompressedPngs(const std::vector<std::string>& paths,
                         const std::vector<PngImage>& images);

namespace detail {

// The compressed layout of the two encoders over checked big-endian sample bytes (1 or 2 per
// sample): signature, IHDR, one IDAT of the filtered rows' zlib stream, IEND.
std::vector<uint8_t> assemblePng(int32_t width, int32_t height, int32_t channels,
                                 int32_t bytesPerSample, const std::vector<uint8_t>& samples);

} // namespace detail
} // namespace velloran
