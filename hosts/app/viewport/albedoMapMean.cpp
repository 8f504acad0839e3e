/*
 * Averages an image's colour in linear light: each red, green and blue byte goes through a
 * 256-entry decoding table, and texels under the alpha cutoff stay out of both the sums and the
 * count. The path overload only loads the image and hands it to the other one.
 */
#include "app/viewport/albedoMapMean.h"

#include <QImage>
#include <QString>

#include <array>
#include <cmath>
#include <cstddef>

namespace velloran::app {
namespace {

// The sRGB decoding of every byte, as the surface shader's srgbDecoded.
const std::array<double, 256>& decodedBytes() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values{};
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double c = double(i) / 255.0;
            // Byte 10 (0.0392) still takes the linear branch and gives about 0.0030; byte 11
            // (0.0431) is the first to take the power.
            values[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return values;
    }();
    return table;
}

} // namespace

std::optional<Vec3f> albedoMapMean(const QImage& image, float alphaCutoff) {
    if (image.isNull())
        return std::nullopt;
    // Whatever the source format, this gives four bytes a texel in the order R, G, B, A, which the
    // indexing below relies on.
    const QImage texels = image.convertToFormat(QImage::Format_RGBA8888);
    const std::array<double, 256>& decoded = decodedBytes();
    std::array<double, 3> sum{};
    std::size_t kept = 0;
    for (int y = 0; y < texels.height(); ++y) {
        const uchar* row = texels.constScanLine(y);
        for (int x = 0; x < texels.width(); ++x) {
            const uchar* texel = row + 4 * x;
            // The shader keeps a texel whose alpha, the byte over 255, reaches the cutoff.
            if (float(texel[3]) / 255.0f < alphaCutoff)
                continue;
            for (std::size_t c = 0; c < 3; ++c)
                sum[c] += decoded[texel[c]];
            ++kept;
        }
    }
    if (kept == 0)
        return std::nullopt;
    const double n = double(kept);
    return Vec3f{float(sum[0] / n), float(sum[1] / n), float(sum[2] / n)};
}

std::optional<Vec3f> albedoMapMean(const std::string& path, float alphaCutoff) {
    return albedoMapMean(QImage(QString::fromStdString(path)), alphaCutoff);
}

} // namespace velloran::app
