/*
 * Paints glass shapes into small transparent images and checks their pixels. The first two tests
 * look at single pixels of the edge and the inside; the last compares whole images with a
 * reference drawn by QPainter's own rounded rectangle. The shape is painted twice there, so that a
 * result kept from the first call is tested too.
 */
#include "widgetImages.h"

#include "app/ui/paintGlass.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <gtest/gtest.h>

#include <functional>

namespace velloran::app {
namespace {

// 60 by 40 logical pixels at the device pixel ratio.
QImage paintedShape(const std::function<void(QPainter&)>& paint, int ratio = 1) {
    // The painter works in logical units, so the same drawing code fills the image at any ratio:
    // at ratio 2 it has 120 by 80 pixels.
    QImage image(60 * ratio, 40 * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    // Ended by hand, as the painter would otherwise still be active on the image when it is
    // returned.
    painter.end();
    return image;
}

const QRectF shapeRect(0, 0, 60, 40);
const QColor shapeFill(40, 90, 200, 220);

// QColor() is invalid and means no outline, while white with alpha 0 is a valid colour. If that
// counted as an outline, the fill could be inset for a line nobody sees.
TEST(paintGlassTest, AnOutlineOfAlphaZeroDrawsAsNoOutline) {
    const QImage plain =
        paintedShape([](QPainter& p) { paintGlass(p, shapeRect, 12, shapeFill, QColor()); });
    const QImage clear = paintedShape(
        [](QPainter& p) { paintGlass(p, shapeRect, 12, shapeFill, QColor(255, 255, 255, 0)); });
    EXPECT_EQ(plain, clear);
    // The fill reaches the edge midpoints without an inset.
    EXPECT_TRUE(pixelNear(plain.pixelColor(0, 20), shapeFill));
    EXPECT_TRUE(pixelNear(plain.pixelColor(30, 39), shapeFill));
}

TEST(paintGlassTest, AnOutlineIsOnePixelOnTheEdge) {
    const QColor outline(255, 0, 0);
    const QImage image =
        paintedShape([&](QPainter& p) { paintGlass(p, shapeRect, 12, shapeFill, outline); });
    // The outline lies inside the rectangle: it fills column 0 from x = 0 to 1 and column 59 from
    // 59 to 60, and column 1 already shows the fill.
    EXPECT_TRUE(pixelNear(image.pixelColor(0, 20), outline));
    EXPECT_TRUE(pixelNear(image.pixelColor(59, 20), outline));
    EXPECT_TRUE(pixelNear(image.pixelColor(30, 0), outline));
    EXPECT_TRUE(pixelNear(image.pixelColor(1, 20), shapeFill));
    EXPECT_TRUE(pixelNear(image.pixelColor(30, 20), shapeFill));
}

// The shape as the painter draws it: a filled rounded rectangle and, with an outline, a 1 px
// pen on the rectangle inset by half a pixel.
void referenceShape(QPainter& p, const QRectF& rect, double radius, const QColor& outline) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(shapeFill);
    if (!outline.isValid()) {
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
        return;
    }
    p.setPen(QPen(outline, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The pen reaches half a pixel to either side of its path, so the inset path puts the stroke's
    // outer edge back on the rectangle. For the same reason a radius of 12 becomes 11.5.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5,
                      Qt::AbsoluteSize);
}

TEST(paintGlassTest, TheShapeIsThePaintersRoundedRectangleAtAnyPositionAndRatio) {
    struct ShapeCase {
        const char* name;
        QRectF rect;
        QColor outline;
        int ratio;
    };
    const QColor outline(240, 240, 240, 200);
    // At ratio 2 the half pixels fall on whole device pixels, 3.5 on 7 and 2.5 on 5. At ratio 1
    // they stay between pixels and the edges are blended.
    const ShapeCase cases[] = {
        {"whole pixels", QRectF(3, 2, 44, 30), QColor(), 1},
        {"whole pixels, outlined", QRectF(3, 2, 44, 30), outline, 1},
        {"half pixels", QRectF(3.5, 2.5, 44, 30), QColor(), 1},
        {"half pixels, outlined", QRectF(3.5, 2.5, 44, 30), outline, 1},
        {"half pixels at ratio 2", QRectF(3.5, 2.5, 44, 30), outline, 2},
        {"too large to keep", QRectF(0, 0, 60, 40), outline, 4},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Twice over a background: the second time from whatever the first one kept.
        for (int pass = 0; pass < 2; ++pass) {
            // Covers the whole image, so the translucent fill and outline are compared as blended
            // with a colour beneath.
            const auto background = [](QPainter& p) { p.fillRect(0, 0, 60, 40, QColor(0, 90, 0)); };
            const QImage glass = paintedShape(
                [&](QPainter& p) {
                    background(p);
                    paintGlass(p, c.rect, 12, shapeFill, c.outline);
                },
                c.ratio);
            const QImage reference = paintedShape(
                [&](QPainter& p) {
                    background(p);
                    referenceShape(p, c.rect, 12, c.outline);
                },
                c.ratio);
            // Width and height are in device pixels, 240 by 160 at ratio 4. The assertion ends the
            // test at the first pixel that differs instead of reporting thousands.
            for (int y = 0; y < glass.height(); ++y)
                for (int x = 0; x < glass.width(); ++x)
                    ASSERT_TRUE(pixelNear(glass.pixelColor(x, y), reference.pixelColor(x, y)))
                        << x << ", " << y;
        }
    }
}

} // namespace
} // namespace velloran::app
