/*
 * Looks up the entries of QPixmapCache by their literal key strings to check what iconPixmap and
 * tintedIcon store there. The cache is shared by the whole process, so the fixture clears it
 * before and after each test, and an entry found later was put there by that test. Two pixmaps
 * count as the same rendering when their cacheKey values match, while colours are compared pixel
 * by pixel.
 */
#include "widgetImages.h"

#include "app/ui/IconPixmaps.h"

#include <QImage>
#include <QPixmap>
#include <QPixmapCache>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

const QString closeIcon = QStringLiteral(":/velloran/icons/ui_close.svg");

class IconPixmapsTest : public ::testing::Test {
protected:
    void SetUp() override { QPixmapCache::clear(); }
    void TearDown() override { QPixmapCache::clear(); }

    static bool cached(const QString& key) {
        QPixmap pixmap;
        return QPixmapCache::find(key, &pixmap);
    }
};

TEST_F(IconPixmapsTest, AnIconIsRenderedOnceForItsSizeAndRatio) {
    const QPixmap icon = iconPixmap(closeIcon, 20, 1.5);
    ASSERT_FALSE(icon.isNull());
    // 20 logical pixels at a ratio of 1.5 are 30 device pixels.
    EXPECT_EQ(icon.size(), QSize(30, 30));
    EXPECT_EQ(icon.devicePixelRatio(), 1.5);
    QPixmap entry;
    ASSERT_TRUE(
        QPixmapCache::find(QStringLiteral("velloran-icon:") + closeIcon + ":20:1.5", &entry));
    EXPECT_EQ(entry.cacheKey(), icon.cacheKey());
    EXPECT_EQ(iconPixmap(closeIcon, 20, 1.5).cacheKey(), icon.cacheKey());
    // The ratio is part of the key, so the same logical size at ratio 2 is another rendering.
    EXPECT_NE(iconPixmap(closeIcon, 20, 2).cacheKey(), icon.cacheKey());
}

TEST_F(IconPixmapsTest, APathThatNamesNoIconGivesNullAndCachesNoTint) {
    const QString missing = QStringLiteral(":/velloran/icons/ui_missing.svg");
    EXPECT_TRUE(iconPixmap(missing, 20, 1).isNull());
    EXPECT_TRUE(tintedIcon(missing, QColor(255, 0, 0), 20, 1).isNull());
    // The colour stands in the key as hex with alpha first, so opaque red is ffff0000.
    EXPECT_FALSE(cached(QStringLiteral("velloran-tint:") + missing + ":ffff0000:20:1"));
}

TEST_F(IconPixmapsTest, TintsDifferingOnlyInAlphaAreTwoEntries) {
    const QPixmap opaque = tintedIcon(closeIcon, QColor(10, 20, 30, 255), 24, 2);
    const QPixmap faint = tintedIcon(closeIcon, QColor(10, 20, 30, 128), 24, 2);
    EXPECT_NE(opaque.cacheKey(), faint.cacheKey());
    // 10, 20, 30 are 0a, 14, 1e in hex; alpha 255 is ff and 128 is 80.
    EXPECT_TRUE(cached(QStringLiteral("velloran-tint:") + closeIcon + ":ff0a141e:24:2"));
    EXPECT_TRUE(cached(QStringLiteral("velloran-tint:") + closeIcon + ":800a141e:24:2"));
    EXPECT_EQ(tintedIcon(closeIcon, QColor(10, 20, 30, 128), 24, 2).cacheKey(), faint.cacheKey());
}

TEST_F(IconPixmapsTest, ATintTakesTheColourAndKeepsTheCoverage) {
    const QColor tint(200, 40, 90, 160);
    const QImage coverage = iconPixmap(closeIcon, 24, 1).toImage();
    const QImage tinted = tintedIcon(closeIcon, tint, 24, 1).toImage();
    ASSERT_EQ(tinted.size(), QSize(24, 24));
    int full = 0;
    int partial = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const int alpha = coverage.pixelColor(x, y).alpha();
            QColor expected = tint;
            // The tint's alpha is scaled by the icon's: a half covered pixel gives 160 * 128 / 255
            // = 80, cut to a whole number.
            expected.setAlpha(tint.alpha() * alpha / 255);
            EXPECT_TRUE(pixelNear(tinted.pixelColor(x, y), expected)) << x << ", " << y;
            full += alpha == 255;
            partial += alpha > 0 && alpha < 255;
        }
    }
    // The glyph has solid strokes and antialiased edges.
    EXPECT_GT(full, 10);
    EXPECT_GT(partial, 10);
}

} // namespace
} // namespace velloran::app
