/*
 * Checks, on each back end in testBackends, how up to four grey maps of a surface are packed into
 * one RGBA mask texture and cached. Each test writes small PNGs into a temporary directory, puts
 * their paths in a material and calls mask(), which runs maskTexture in a frame of its own. The
 * texels are then read back from the device and compared. The cache belongs to the fixture, so
 * later calls in one test see what earlier ones left there, failures included.
 */
#include "app/lookdev/renderer/maskTextures.h"

#include "app/lookdev/SurfaceMaterial.h"
#include "app/lookdev/renderer/lookdevGpu.h"
#include "app/render/tests/renderFixtures.h"
#include "lookdevUploadFixtures.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace velloran::app {
namespace {

class MaskTexturesGl : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // A PNG of one colour, or of red = 10 x + y when `red` is negative.
    std::string map(const char* name, QSize size, int red) {
        QImage image(size, QImage::Format_RGBA8888);
        // For the 8 x 4 map the red runs from 0 to 73 and differs at each texel, because y stays
        // below 10. Green 7, blue 9 and alpha 200 are values no test expects, so reading the wrong
        // channel of the file shows up.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixelColor(x, y, QColor(red < 0 ? 10 * x + y : red, 7, 9, 200));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path.toStdString();
    }

    QRhiTexture* mask(const SurfaceMaterial& material) {
        QRhiTexture* texture = nullptr;
        inFrame(rhi(), [&](QRhiResourceUpdateBatch& batch) {
            texture = maskTexture(*rhi(), batch, cache, material);
        });
        return texture;
    }

    // Holds the PNGs until the test ends and then deletes them.
    QTemporaryDir dir;
    LookdevTextureCache cache; // destroyed before the device
};

TEST_P(MaskTexturesGl, EachMapGivesTheRedOfItsChannelAndMissingOnes255) {
    SurfaceMaterial material;
    EXPECT_EQ(mask(material), nullptr) << "no maps";
    material.occlusionMap = map("occlusion.png", QSize(8, 4), -1);
    QRhiTexture* texture = mask(material);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelSize(), QSize(8, 4));
    EXPECT_EQ(texture->format(), QRhiTexture::RGBA8);
    EXPECT_TRUE(texture->flags().testFlag(QRhiTexture::MipMapped));
    const QByteArray texels = readBackTexture(rhi(), texture);
    ASSERT_GE(texels.size(), 8 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Rows are packed without padding: x = 3, y = 2 is byte 76, where blue must be 32.
            const uchar* p = reinterpret_cast<const uchar*>(texels.constData()) + 4 * (8 * y + x);
            EXPECT_EQ(int(p[0]), 255);
            EXPECT_EQ(int(p[1]), 255);
            EXPECT_EQ(int(p[2]), 10 * x + y) << x << ", " << y;
            EXPECT_EQ(int(p[3]), 255);
        }
    // The empty material before it left no entry under this key.
    EXPECT_EQ(cache.count(maskKey(material)), 1u);
    // Two empty fields stand before the occlusion path and one after it, so a path keeps its place
    // and the same file used for another channel gives another key.
    EXPECT_EQ(maskKey(material), "mask|||" + material.occlusionMap + "|");
}

TEST_P(MaskTexturesGl, MapsAreStretchedToTheLargestSidesAndTheSamePathsReadNoFile) {
    SurfaceMaterial material;
    material.roughnessMap = map("roughness.png", QSize(512, 256), 40);
    material.metallicMap = map("metallic.png", QSize(256, 1024), 90);
    QRhiTexture* texture = mask(material);
    ASSERT_NE(texture, nullptr);
    // Width and height are chosen apart: 512 comes from the roughness map and 1024 from the
    // metallic one.
    EXPECT_EQ(texture->pixelSize(), QSize(512, 1024));
    const QByteArray texels = readBackTexture(rhi(), texture);
    ASSERT_GE(texels.size(), 512 * 1024 * 4);
    // The corners of the first row, a texel in row 700, which the 256 rows of the roughness map
    // reach only by stretching, and the last texel.
    for (const int texel : {0, 511, 512 * 700 + 100, 512 * 1024 - 1}) {
        const uchar* p = reinterpret_cast<const uchar*>(texels.constData()) + 4 * texel;
        EXPECT_EQ(int(p[0]), 40) << "texel " << texel;
        EXPECT_EQ(int(p[1]), 90) << "texel " << texel;
        EXPECT_EQ(int(p[2]), 255) << "texel " << texel;
    }

    const uint64_t reads = textureFilesRead();
    SurfaceMaterial other = material;
    // Name and base colour are not part of the key, so this material finds the same texture.
    other.name = "another surface";
    other.baseColor = {1, 0, 0};
    EXPECT_EQ(mask(other), texture);
    EXPECT_EQ(textureFilesRead(), reads) << "the cache answered";
}

TEST_P(MaskTexturesGl, UnreadableMapsAndFailedTexturesAreTriedOnce) {
    SurfaceMaterial material;
    material.specularMap = dir.filePath("missing.png").toStdString();
    QRhiTexture* texture = nullptr;
    {
        CapturedMessages messages;
        texture = mask(material);
        EXPECT_EQ(messages.ours(),
                  QStringList{QString::fromStdString("Velloran: cannot read the texture " +
                                                     material.specularMap)});
    }
    ASSERT_NE(texture, nullptr) << "a mask of absent channels";
    EXPECT_EQ(texture->pixelSize(), QSize(1, 1));
    // The absent channels and the unreadable one read 255 alike.
    EXPECT_EQ(readBackTexture(rhi(), texture).left(4), QByteArray(4, char(255)));
    {
        CapturedMessages messages;
        // The fallback texture is cached under the missing path, so the warning is not repeated.
        EXPECT_EQ(mask(material), texture);
        EXPECT_TRUE(messages.ours().isEmpty());
    }

    SurfaceMaterial failing;
    failing.roughnessMap = map("failing.png", QSize(4, 4), 1);
    // Armed after the PNG is written and just before the call, so that the mask's own texture is
    // the one that fails.
    failNextCreate(RhiObjectKind::texture);
    EXPECT_EQ(mask(failing), nullptr);
    // Counted after the failed attempt, which may read the file; the next call must not.
    const uint64_t reads = textureFilesRead();
    EXPECT_EQ(mask(failing), nullptr) << "the failure is cached";
    EXPECT_EQ(textureFilesRead(), reads);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, MaskTexturesGl, ::testing::ValuesIn(testBackends), backEndName);

} // namespace
} // namespace velloran::app
