// The colour a surface drawn without its texture takes of its albedo map.
#include "app/viewport/albedoMapMean.h"

#include "testing/TestFolder.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace velloran::app {
namespace {

// Decodes one sRGB byte to linear light, from 0 to 1. Up to 0.04045 the curve is a straight line,
// so byte 10 (0.0392) is divided and byte 11 (0.0431) goes through the power.
double decoded(int byte) {
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Four texels a row: the left two `left`, the right two `right`.
QImage halves(QColor left, QColor right) {
    // RGBA8888 is not premultiplied, so a texel of alpha 0 keeps its colour. The case without a
    // cutout needs that: its clear blue must still count as 1.0.
    QImage image(4, 2, QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, x < 2 ? left : right);
    return image;
}

// The expected means are taken after decoding. Reds 200 and 20 give (0.578 + 0.007) / 2, about
// 0.292, while decoding their mean byte 110 would give about 0.156.
TEST(AlbedoMapMean, AveragesTheDecodedTexelsTheCutoutKeeps) {
    const QColor red(200, 30, 30, 255);
    const QColor halfGreen(20, 180, 60, 128);
    const QColor clearBlue(0, 0, 255, 0);
    const struct {
        const char* name;
        QImage image;
        float cutoff;
        bool some;
        double red, green, blue;
    } cases[] = {
        {"opaque", halves(red, red), 0.5f, true, decoded(200), decoded(30), decoded(30)},
        {"a clear half left out", halves(red, clearBlue), 0.5f, true, decoded(200), decoded(30),
         decoded(30)},
        {"without a cutout every texel counts", halves(red, clearBlue), 0.0f, true,
         decoded(200) / 2, decoded(30) / 2, (decoded(30) + 1.0) / 2},
        {"alpha at the cutoff kept", halves(red, halfGreen), 128.0f / 255.0f, true,
         (decoded(200) + decoded(20)) / 2, (decoded(30) + decoded(180)) / 2,
         (decoded(30) + decoded(60)) / 2},
        {"alpha below it not", halves(red, halfGreen), 129.0f / 255.0f, true, decoded(200),
         decoded(30), decoded(30)},
        {"nothing kept", halves(clearBlue, clearBlue), 0.5f, false, 0, 0, 0},
        {"no image", QImage(), 0.0f, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Vec3f> mean = albedoMapMean(c.image, c.cutoff);
        // A mismatch ends the test here, so past this line an empty mean is an expected one and is
        // skipped before the dereferences.
        ASSERT_EQ(mean.has_value(), c.some);
        if (!mean)
            continue;
        EXPECT_NEAR(mean->x, c.red, 1e-5);
        EXPECT_NEAR(mean->y, c.green, 1e-5);
        EXPECT_NEAR(mean->z, c.blue, 1e-5);
    }
}

TEST(AlbedoMapMean, ReadsTheFileAndGivesNoneForOneThatCannotBeRead) {
    const std::string path = (test::testFolder() / "map.png").string();
    // PNG is lossless and stores alpha, so the clear right half comes back clear and the 0.5
    // cutoff leaves only the left half's colour.
    ASSERT_TRUE(
        halves(QColor(200, 30, 30), QColor(0, 0, 255, 0)).save(QString::fromStdString(path)));
    const std::optional<Vec3f> mean = albedoMapMean(path, 0.5f);
    ASSERT_TRUE(mean.has_value());
    EXPECT_NEAR(mean->x, decoded(200), 1e-5);
    EXPECT_NEAR(mean->z, decoded(30), 1e-5);
    EXPECT_FALSE(albedoMapMean((test::testFolder() / "none.png").string(), 0.5f).has_value());
}

} // namespace
} // namespace velloran::app
