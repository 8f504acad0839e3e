/*
 * Checks the two ways a GPU readback becomes a QImage: readbackImage returns a new image with its
 * alpha, and copyOpaqueReadback fills an image the caller keeps. Each test starts from threeRows,
 * whose rows differ in colour so that a wrong row order or swapped channels show up. Tests then
 * change the bytes, the size or the image passed in, and look at single pixels, the format or
 * whether the result is null.
 */
#include "app/render/readbackImage.h"

#include "renderFixtures.h"

#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// 2 x 3 pixels, rows red, green, blue from the first in memory; bytes in `format`'s order.
QRhiReadbackResult threeRows(QRhiTexture::Format format) {
    QRhiReadbackResult result;
    result.format = format;
    result.pixelSize = QSize(2, 3);
    const bool bgra = format == QRhiTexture::BGRA8;
    // Only the blue row is translucent, so one pixel of it tells whether alpha was kept or
    // dropped.
    const unsigned char rgba[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}};
    for (const auto& pixel : rgba)
        for (int x = 0; x < 2; ++x) {
            // BGRA swaps the first and third bytes: red is stored as 0, 0, 255, 255. Both formats
            // therefore describe the same picture, and the tests can expect the same colours.
            const unsigned char bytes[4] = {bgra ? pixel[2] : pixel[0], pixel[1],
                                            bgra ? pixel[0] : pixel[2], pixel[3]};
            // Rows follow each other without padding, 2 * 3 * 4 = 24 bytes in all. The tests for
            // short data rely on this being the exact size.
            result.data.append(reinterpret_cast<const char*>(bytes), 4);
        }
    return result;
}

TEST(readbackImageTest, RowZeroIsTheTopOfTheView) {
    for (const auto format : {QRhiTexture::RGBA8, QRhiTexture::BGRA8}) {
        const QRhiReadbackResult result = threeRows(format);
        const QImage yDown = readbackImage(result, false);
        const QImage yUp = readbackImage(result, true);
        ASSERT_EQ(yDown.size(), QSize(2, 3));
        // On a little-endian machine ARGB32 lies in memory as B, G, R, A, so each readback format
        // has a QImage format with the same byte order.
        EXPECT_EQ(yDown.format(),
                  format == QRhiTexture::BGRA8 ? QImage::Format_ARGB32 : QImage::Format_RGBA8888);
        EXPECT_EQ(yDown.pixelColor(1, 0), QColor(255, 0, 0));
        EXPECT_EQ(yDown.pixelColor(0, 2), QColor(0, 0, 255, 128));
        // y up: memory's first row is the bottom of the view.
        EXPECT_EQ(yUp.pixelColor(1, 0), QColor(0, 0, 255, 128));
        EXPECT_EQ(yUp.pixelColor(0, 1), QColor(0, 255, 0));
        EXPECT_EQ(yUp.pixelColor(0, 2), QColor(255, 0, 0));
    }
}

// The widget paints it: RGB32, alpha dropped (not applied), the same rows.
TEST(readbackImageTest, TheOpaqueImageIsRgb32WithItsRowsInTheViewsOrder) {
    for (const auto format : {QRhiTexture::RGBA8, QRhiTexture::BGRA8}) {
        QRhiReadbackResult result = threeRows(format);
        for (const bool yUp : {false, true}) {
            // A fresh null image each time, so the copy has to allocate one.
            QImage image;
            copyOpaqueReadback(result, yUp, image);
            ASSERT_EQ(image.size(), QSize(2, 3));
            EXPECT_EQ(image.format(), QImage::Format_RGB32);
            EXPECT_EQ(image.pixelColor(1, yUp ? 2 : 0), QColor(255, 0, 0));
            EXPECT_EQ(image.pixelColor(0, 1), QColor(0, 255, 0));
            // Had alpha been multiplied in, blue would come out near 128 instead of 255.
            EXPECT_EQ(image.pixelColor(1, yUp ? 0 : 2), QColor(0, 0, 255)) << "alpha 128 dropped";
        }
        QImage owned;
        copyOpaqueReadback(result, false, owned);
        // Wipes the source after the copy. An image still pointing into these bytes would now read
        // black.
        result.data.fill('\0');
        EXPECT_EQ(owned.pixelColor(0, 0), QColor(255, 0, 0)) << "it owns its pixels";
    }
}

// The widget's image of the last frame takes the next one: the same memory at the same size,
// a new image at another size or format, and a null one for refused data.
TEST(readbackImageTest, TheOpaqueCopyKeepsTheImagesMemoryAtItsSize) {
    const QRhiReadbackResult result = threeRows(QRhiTexture::RGBA8);
    QImage image(2, 3, QImage::Format_RGB32);
    // constBits does not detach, so comparing the pointer before and after the copy tells whether
    // the memory was kept.
    const uchar* bits = image.constBits();
    copyOpaqueReadback(result, false, image);
    EXPECT_EQ(image.constBits(), bits);
    EXPECT_EQ(image.pixelColor(0, 2), QColor(0, 0, 255));

    QImage wrongSize(4, 4, QImage::Format_RGB32);
    QImage wrongFormat(2, 3, QImage::Format_ARGB32);
    // One image has the right format and the wrong size, the other the reverse, so each condition
    // is tested alone. Pointers are used so that the copy changes the originals.
    for (QImage* other : {&wrongSize, &wrongFormat}) {
        copyOpaqueReadback(result, false, *other);
        EXPECT_EQ(other->size(), QSize(2, 3));
        EXPECT_EQ(other->format(), QImage::Format_RGB32);
        EXPECT_EQ(other->pixelColor(1, 1), QColor(0, 255, 0));
    }
    QRhiReadbackResult shortData = result;
    // 23 bytes for an image that needs 24. The image must become null and not go on showing the
    // previous frame's pixels.
    shortData.data.chop(1);
    copyOpaqueReadback(shortData, false, image);
    EXPECT_TRUE(image.isNull());
}

TEST(readbackImageTest, TheImageOwnsItsPixels) {
    QRhiReadbackResult result = threeRows(QRhiTexture::RGBA8);
    const QImage image = readbackImage(result, false);
    // The bytes are first overwritten and then released, so an image that borrowed them could not
    // still read red.
    result.data.fill('\0');
    result.data.clear();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
}

TEST(readbackImageTest, DataTooShortForItsSizeGivesANullImage) {
    QRhiReadbackResult shortData = threeRows(QRhiTexture::RGBA8);
    shortData.data.chop(1);
    QRhiReadbackResult wider = threeRows(QRhiTexture::RGBA8);
    // 3 * 3 * 4 = 36 bytes are needed and only 24 are there.
    wider.pixelSize = QSize(3, 3);
    QRhiReadbackResult noSize = threeRows(QRhiTexture::RGBA8);
    noSize.pixelSize = QSize(0, 3);
    QRhiReadbackResult negative = threeRows(QRhiTexture::RGBA8);
    // The product of the two sides is +6, the same as for the valid size, so a check of the area
    // or byte count alone would let this through. Each side has to be checked.
    negative.pixelSize = QSize(-2, -3);
    QRhiReadbackResult noData = threeRows(QRhiTexture::RGBA8);
    noData.data.clear();
    for (const QRhiReadbackResult* result : {&shortData, &wider, &noSize, &negative, &noData}) {
        EXPECT_TRUE(readbackImage(*result, false).isNull())
            << result->pixelSize.width() << " x " << result->pixelSize.height() << ", "
            << result->data.size() << " bytes";
        EXPECT_TRUE(readbackImage(*result, true).isNull());
        // It starts out valid and already in the right format, so a null image afterwards can only
        // come from the call.
        QImage opaque(2, 3, QImage::Format_RGB32);
        copyOpaqueReadback(*result, true, opaque);
        EXPECT_TRUE(opaque.isNull());
    }
    // Longer data is fine: the rows are read from the start.
    QRhiReadbackResult longer = threeRows(QRhiTexture::RGBA8);
    // 88 bytes where 24 are needed. The last pixel of the last row, at bytes 20 to 23, must still
    // be the translucent blue one.
    longer.data.append(64, '\x7f');
    EXPECT_EQ(readbackImage(longer, false).pixelColor(1, 2), QColor(0, 0, 255, 128));
}

} // namespace
} // namespace velloran::app
