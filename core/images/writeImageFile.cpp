/*
 * Checks an image request, then passes it to the writer for its format. EXR and TIFF writers
 * receive the float samples with the bit depth, while PNG and TGA get samples already quantized to
 * integers. The size is tested here first so that a mismatch is reported as a runtime_error, not
 * as writeExr's invalid_argument.
 */
#include "images/writeImageFile.h"

#include "images/compressedPng.h"
#include "images/detail/floatImage.h"
#include "images/imageFormats.h"
#include "images/quantizeSamples.h"
#include "images/writeExr.h"
#include "images/writeTga.h"
#include "images/writeTiff.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace velloran {

void writeImageFile(const std::string& path, const std::string& format, int32_t bitDepth,
                    int32_t width, int32_t height, int32_t channels,
                    std::span<const float> samples) {
    const std::string fmt = normalizeImageFormat(format);
    if (channels != 1 && channels != 3 && channels != 4)
        throw std::runtime_error("writeImageFile: 1, 3 or 4 channels");
    if (!detail::isWritableFloatImage(width, height, channels, samples.size()))
        throw std::runtime_error("writeImageFile: pixel count does not match the size");
    const std::vector<int> depths = imageFormatBitDepths(fmt);
    // An empty normalized name would make the message useless, so the caller's own spelling is
    // shown instead.
    if (std::find(depths.begin(), depths.end(), bitDepth) == depths.end())
        throw std::runtime_error("no " + std::to_string(bitDepth) + "-bit " +
                                 (fmt.empty() ? format : fmt) + " files");
    if (fmt == "exr") {
        writeExr(path, bitDepth, width, height, channels, samples);
    } else if (fmt == "tiff") {
        writeTiff(path, bitDepth, width, height, channels, samples);
    } else if (fmt == "png" && bitDepth == 16) {
        writePng16File(path, width, height, channels, quantize16(samples));
    } else if (fmt == "png") {
        // The 16-bit case was taken above, so PNG at its other allowed depth lands here.
        writeCompressedPng(path, width, height, channels, quantize8(samples));
    } else {
        writeTga(path, width, height, channels, quantize8(samples));
    }
}

} // namespace velloran
