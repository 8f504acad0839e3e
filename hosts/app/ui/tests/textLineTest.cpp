/*
 * Holds the program's own text line functions to Qt's results: textAdvance must equal the advance
 * from QFontMetrics, and drawTextLine must paint what QPainter::drawText paints. Both tests run
 * over the same sample texts, and the drawing test renders each line twice on identical images and
 * compares them pixel by pixel.
 */
#include "widgetImages.h"

#include "app/ui/detail/textLine.h"
#include "app/ui/themeFonts.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace velloran::app::detail {
namespace {

// The samples cover digits and punctuation, letters outside ASCII, pairs that a font may join into
// ligatures, and spaces at both ends.
const char* const lineTexts[] = {"0.5", "Radius", "12,800 strands", "Ærø ÿ fi ff", "  spaced  "};

TEST(textLineTest, TheAdvanceIsTheFontMetricsAdvance) {
    // Fonts apart in one property each: each keeps its own cached advances.
    QFont spaced = theme::uiFont(13, 600);
    // Family, size and weight stay those of the first font, so a cache that looked only at these
    // would return the wrong advance here and for the italic font.
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    QFont italic = theme::uiFont(13, 600);
    italic.setItalic(true);
    for (const QFont& font : {theme::uiFont(13, 600), theme::uiFont(15, 800),
                              theme::monoFont(13, 500), spaced, italic}) {
        const QFontMetrics metrics(font);
        for (const char* text : lineTexts) {
            const QString line = QString::fromUtf8(text);
            EXPECT_EQ(textAdvance(font, line), metrics.horizontalAdvance(line))
                << text << " in " << font.key().toStdString();
            // The second time from the cache.
            EXPECT_EQ(textAdvance(font, line), metrics.horizontalAdvance(line));
        }
    }
    EXPECT_EQ(textAdvance(theme::uiFont(13, 600), QString()), 0);
}

// Font, pen and background are set here for both drawings, so any difference comes from the draw
// call alone.
QImage drawnLine(const std::function<void(QPainter&)>& draw) {
    // The image is larger than every rectangle in the cases, so paint that falls outside a
    // rectangle is still seen and compared.
    QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 30, 40));
    QPainter painter(&image);
    painter.setFont(theme::uiFont(14, 600));
    painter.setPen(QColor(240, 220, 200));
    draw(painter);
    painter.end();
    return image;
}

TEST(textLineTest, ALineIsDrawnWhereAndAsQPainterDrawsIt) {
    struct LineCase {
        const char* name;
        QRect rect;
        int alignment;
    };
    // In the last case the 40 by 12 rectangle is too small for the longer texts. QPainter clips to
    // the rectangle by default, and drawTextLine must cut in the same places.
    const LineCase cases[] = {
        {"left, centred vertically", QRect(4, 2, 150, 30), Qt::AlignLeft | Qt::AlignVCenter},
        {"right", QRect(4, 2, 150, 30), Qt::AlignRight | Qt::AlignVCenter},
        {"centred", QRect(7, 5, 140, 31), Qt::AlignCenter},
        {"top left", QRect(3, 1, 150, 30), Qt::AlignLeft | Qt::AlignTop},
        {"overflowing: clipped", QRect(10, 4, 40, 12), Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (const LineCase& c : cases) {
        for (const char* text : lineTexts) {
            SCOPED_TRACE(std::string(c.name) + ": " + text);
            const QString line = QString::fromUtf8(text);
            const QImage ours =
                drawnLine([&](QPainter& p) { drawTextLine(p, c.rect, c.alignment, line); });
            const QImage qts =
                drawnLine([&](QPainter& p) { p.drawText(c.rect, c.alignment, line); });
            // Each pixel that pixelNear rejects adds 1, and none of the 6400 may be rejected.
            int differing = 0;
            for (int y = 0; y < ours.height(); ++y)
                for (int x = 0; x < ours.width(); ++x)
                    differing += !pixelNear(ours.pixelColor(x, y), qts.pixelColor(x, y));
            EXPECT_EQ(differing, 0);
        }
    }
}

} // namespace
} // namespace velloran::app::detail
