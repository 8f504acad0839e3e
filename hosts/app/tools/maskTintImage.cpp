/*
 * Turns a hair matte into a green overlay: the matte becomes an alpha image, which then thins out
 * an evenly filled tint.
 */
#include "app/tools/maskTintImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velloran::app {

QImage matteAlphaImage(const RefImage& matte) {
    QImage alpha(matte.width, matte.height, QImage::Format_Alpha8);
    for (int32_t r = 0; r < matte.height; ++r) {
        uchar* line = alpha.scanLine(r);
        for (int32_t c = 0; c < matte.width; ++c)
            line[c] =
                static_cast<uchar>(std::lround(std::clamp(matte.at(c, r, 0), 0.0f, 1.0f) * 255.0f));
    }
    return alpha;
}

QImage maskTintImage(const RefImage& matte) {
    if (matte.empty())
        return {};
    QImage tint(matte.width, matte.height, QImage::Format_ARGB32_Premultiplied);
    tint.fill(QColor(80, 230, 120, 90));
    QPainter painter(&tint);
    // DestinationIn keeps the tint and scales it by the drawn alpha: a matte value of 0.5 gives
    // alpha 128, which takes the tint's 90 down to about 45.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, matteAlphaImage(matte));
    return tint;
}

} // namespace velloran::app
