#include "app/render/readbackImage.h"

#include <QtGui/private/qrhi_p.h>

namespace velloran::app {

QImage readbackImage(const QRhiReadbackResult& result, bool yUp) {
    const int width = result.pixelSize.width();
    const int height = result.pixelSize.height();
    if (result.data.isEmpty() || width <= 0 || height <= 0)
        return QImage();
    const qsizetype rowBytes = qsizetype(4) * width;
    if (result.data.size() / rowBytes < height)
        return QImage();
    const QImage::Format format =
        result.format == QRhiTexture::BGRA8 ? QImage::Format_ARGB32 : QImage::Format_RGBA8888;
    const QImage view(reinterpret_cast<const uchar*>(result.data.constData()), width, height,
                      rowBytes, format);
    return yUp ? view.mirrored() : view.copy();
}

} // namespace velloran::app
