/*
 * Checks the file name and the pixel size offered when an image is saved, including what stands in
 * when there is no groom path or no usable view size.
 */
#include "app/window/imageSaveName.h"
#include "app/window/imageSaveSize.h"

#include "../../ui/tests/qtPrinters.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(ImageSaveName, TheGroomsCompleteBaseNameElseGroom) {
    // Only the last suffix is replaced, so the "v2" in the name survives.
    EXPECT_EQ(imageSaveName(QStringLiteral("/grooms/hair.v2.groom")),
              QStringLiteral("hair.v2.png"));
    EXPECT_EQ(imageSaveName(QStringLiteral("short")), QStringLiteral("short.png"));
    EXPECT_EQ(imageSaveName(QString()), QStringLiteral("groom.png"));
}

TEST(ImageSaveSize, DevicePixelsRoundedElseTheFallback) {
    EXPECT_EQ(imageSaveSize({800, 600}, 1.5), QSize(1200, 900));
    // 801 * 1.25 = 1001.25 and 601 * 1.25 = 751.25, which round to 1001 and 751.
    EXPECT_EQ(imageSaveSize({801, 601}, 1.25), QSize(1001, 751));
    EXPECT_EQ(imageSaveSize({640, 480}, 1.0), QSize(640, 480));
    // One side of zero is enough for the fallback, which is not scaled by the ratio of 2.
    EXPECT_EQ(imageSaveSize({0, 600}, 2.0), QSize(1280, 720));
    EXPECT_EQ(imageSaveSize({}, 1.0), QSize(1280, 720));
}

} // namespace
} // namespace velloran::app
