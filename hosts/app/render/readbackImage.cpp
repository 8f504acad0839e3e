/*
 * Turns the bytes of a texture read-back into a QImage. Both public functions start from
 * readbackView, which checks the size and wraps the bytes without copying them, so the view holds
 * only while the result's data does. readbackImage keeps the alpha, while copyOpaqueReadback
 * writes opaque pixels into the caller's image.
 */
#include "app/render/readbackImage.h"

#include <QtGui/private/qrhi_p.h>

#include <cstdint>

namespace velloran::app {

namespace {

// The data as an image that does not own it; null where it does not hold the whole size.
QImage readbackView(const QRhiReadbackResult& result, QImage::Format rgba, QImage::Format bgra) {
    const int width = result.pixelSize.width();
    const int height = result.pixelSize.height();
    if (result.data.isEmpty() || width <= 0 || height <= 0)
        return QImage();
    const qsizetype rowBytes = qsizetype(4) * width;
    // Counts whole rows by division, so that no product with the height can overflow: 10 x 5
    // pixels need 40 bytes a row, and 199 bytes hold 4 rows, which is too few.
    if (result.data.size() / rowBytes < height)
        return QImage();
    return QImage(reinterpret_cast<const uchar*>(result.data.constData()), width, height, rowBytes,
                  result.format == QRhiTexture::BGRA8 ? bgra : rgba);
}

} // namespace

QImage readbackImage(const QRhiReadbackResult& result, bool yUp) {
    const QImage view = readbackView(result, QImage::Format_RGBA8888, QImage::Format_ARGB32);
    return yUp ? view.mirrored() : view.copy();
}

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "RGB32's channels are read as bytes");

void copyOpaqueReadback(const QRhiReadbackResult& result, bool yUp, QImage& image) {
    const QImage view = readbackView(result, QImage::Format_RGBX8888, QImage::Format_RGB32);
    if (view.isNull()) {
        image = QImage();
        return;
    }
    if (image.size() != view.size() || image.format() != QImage::Format_RGB32)
        image = QImage(view.size(), QImage::Format_RGB32);
    // One pass, the rows mirrored on the way: convertToFormat and mirrored took 5.5 ms.
    const int height = view.height();
    const int width = view.width();
    const bool swap = view.format() == QImage::Format_RGBX8888;
    for (int y = 0; y < height; ++y) {
        const auto* from =
            reinterpret_cast<const uint32_t*>(view.constScanLine(yUp ? height - 1 - y : y));
        auto* to = reinterpret_cast<uint32_t*>(image.scanLine(y));
        if (swap) {
            for (int x = 0; x < width; ++x) {
                const uint32_t p = from[x];
                // Swaps red and blue and makes alpha opaque: the bytes 11 22 33 (R, G, B) are read
                // as 0x..332211 and stored as 0xff112233.
                to[x] = 0xff000000u | (p & 0x0000ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
            }
        } else {
            for (int x = 0; x < width; ++x)
                to[x] = 0xff000000u | from[x];
        }
    }
}

} // namespace velloran::app
