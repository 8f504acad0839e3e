/*
 * Paints widgets into images and provides the colour arithmetic to check their pixels.
 */
#include "widgetImages.h"

#include <QWidget>

#include <cstdlib>

namespace velloran::app {

QImage renderToImage(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so pixels that nothing paints stay
    // transparent.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

::testing::AssertionResult pixelNear(const QColor& actual, const QColor& expected) {
    const QColor a = actual.toRgb();
    const QColor e = expected.toRgb();
    // Alpha is compared in every case, colour only where enough of it is left to measure.
    bool near = std::abs(a.alpha() - e.alpha()) <= 2;
    if (e.alpha() >= 128)
        near = near && std::abs(a.red() - e.red()) <= 2 && std::abs(a.green() - e.green()) <= 2 &&
               std::abs(a.blue() - e.blue()) <= 2;
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << ::testing::PrintToString(actual) << " vs " << ::testing::PrintToString(expected);
}

QColor over(const QColor& top, const QColor& bottom) {
    const double ta = top.alphaF();
    const double ba = bottom.alphaF();
    const double alpha = ta + ba * (1 - ta);
    // Both colours are fully transparent, and dividing by alpha below would divide by zero.
    if (alpha <= 0)
        return QColor(0, 0, 0, 0);
    // Weights each colour by its share of the result. With `top` at alpha 0.5 over an opaque
    // `bottom`, alpha is 1 and each counts half.
    const auto channel = [&](double t, double b) { return (t * ta + b * ba * (1 - ta)) / alpha; };
    return QColor::fromRgbF(float(channel(top.redF(), bottom.redF())),
                            float(channel(top.greenF(), bottom.greenF())),
                            float(channel(top.blueF(), bottom.blueF())), float(alpha));
}

} // namespace velloran::app
