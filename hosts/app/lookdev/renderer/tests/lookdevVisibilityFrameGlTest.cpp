// Whole look-dev frames of the head scene through the compute visibility path, against the
// raster path's frames of the same back end.
#include "app/lookdev/renderer/lookdevVisibility.h"
#include "app/render/storageBufferLimit.h"
#include "lookdevFrameFixtures.h"
#include "visibilityFixtures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace velloran::app {
namespace {

const QSize frameSize(256, 256);

double rgbRmse(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return INFINITY;
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const double d[3] = {double(qRed(p) - qRed(q)), double(qGreen(p) - qGreen(q)),
                                 double(qBlue(p) - qBlue(q))};
            sum += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
    return std::sqrt(sum / (3.0 * a.width() * a.height()));
}

// Where the image differs from the bare scene: the pixels the hair covers.
std::vector<bool> hairMask(const QImage& image, const QImage& bare) {
    std::vector<bool> mask;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const QRgb q = bare.pixel(x, y);
            mask.push_back(std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                               std::abs(qBlue(p) - qBlue(q)) >
                           12);
        }
    return mask;
}

class LookdevVisibilityFrameGl : public LookdevFrameTest {
protected:
    // One interactive frame of the head scene; the renderer draws with the visibility path
    // unless it was made for the raster path.
    // Unshadowed, no light casts shadows and ambient occlusion is off.
    QImage headFrame(LookdevRenderer& renderer, uint64_t strands = 10000, bool surfaces = true,
                     bool shadowed = true) {
        setHeadScene(renderer, strands);
        if (!surfaces)
            renderer.setSurfaces({});
        LightingSetup lighting = lightingPreset("studio");
        if (!shadowed) {
            for (Light& light : lighting.lights)
                light.shadows = false;
            lighting.ambientOcclusion = false;
        }
        lighting.quality = 0;
        lighting.interactiveQuality = 1;
        renderer.setLighting(lighting);
        OffscreenTarget window(frameSize, rhi(), 1);
        const LookdevFrameRun run = renderLookdevFrame(renderer, window, headCamera());
        EXPECT_TRUE(run.rendered);
        return run.image;
    }
};

TEST_P(LookdevVisibilityFrameGl, TheVisibilityFrameAgreesWithTheRasterFrame) {
    // The hair alone and unshadowed: what is left to differ is the visibility (one shaded
    // fragment per pixel against blended ribbons).
    LookdevRenderer visibility;
    const QImage computed = headFrame(visibility, 10000, false, false);
    std::unique_ptr<LookdevRenderer> raster = makeRasterRenderer();
    const QImage rastered = headFrame(*raster, 10000, false, false);
    std::unique_ptr<LookdevRenderer> bald = makeRasterRenderer();
    const QImage bare = headFrame(*bald, 0, false, false);
    saveScreenshot(computed, QStringLiteral("visibility_hair_") + backend());
    saveScreenshot(rastered, QStringLiteral("raster_hair_") + backend());
    EXPECT_EQ(LookdevRendererTestAccess(visibility).visibilityActive(), 1u);
    EXPECT_EQ(LookdevRendererTestAccess(*raster).visibilityActive(), 0u);
    // 8.4 on lavapipe.
    EXPECT_LT(rgbRmse(computed, rastered), 11.0);
    const std::vector<bool> computedHair = hairMask(computed, bare);
    const std::vector<bool> rasteredHair = hairMask(rastered, bare);
    size_t agreeing = 0;
    size_t hair = 0;
    // Red where only the visibility path drew hair, green where only the raster path did.
    QImage disagreement(frameSize, QImage::Format_RGB32);
    for (size_t i = 0; i < computedHair.size(); ++i) {
        agreeing += computedHair[i] == rasteredHair[i] ? 1 : 0;
        hair += rasteredHair[i] ? 1 : 0;
        const int x = int(i) % frameSize.width();
        const int y = int(i) / frameSize.width();
        disagreement.setPixel(x, y,
                              qRgb(computedHair[i] && !rasteredHair[i] ? 255 : 0,
                                   rasteredHair[i] && !computedHair[i] ? 255 : 0,
                                   computedHair[i] && rasteredHair[i] ? 96 : 0));
    }
    saveScreenshot(disagreement, QStringLiteral("visibility_mask_") + backend());
    EXPECT_GT(hair, computedHair.size() / 10) << "the hair covers a tenth of the frame";
    EXPECT_GE(double(agreeing), 0.98 * double(computedHair.size()));

    // Shadowed, the paths shadow the hair differently (density volumes integrated along the
    // light against deep opacity maps). With the default spread and offset the volumes shadow
    // the hair more deeply than the maps do (RMSE 13.7 on lavapipe; 8.9 with spread 0.2 or
    // offset 6 through VELLORAN_APP_VOXEL_SCALE), so the paths agree more loosely here.
    const QImage computedShadowed = headFrame(visibility, 10000, false);
    const QImage rasteredShadowed = headFrame(*raster, 10000, false);
    saveScreenshot(computedShadowed, QStringLiteral("visibility_hair_shadowed_") + backend());
    saveScreenshot(rasteredShadowed, QStringLiteral("raster_hair_shadowed_") + backend());
    EXPECT_LT(rgbRmse(computedShadowed, rasteredShadowed), 16.0);
    // The volumes shadow: the shadowed frame is not the unshadowed one.
    EXPECT_GT(rgbRmse(computedShadowed, computed), 4.0);
    // With the head, for a person to compare.
    saveScreenshot(headFrame(visibility), QStringLiteral("visibility_head_") + backend());
    saveScreenshot(headFrame(*raster), QStringLiteral("raster_head_") + backend());
    visibility.releaseResources();
    raster->releaseResources();
    bald->releaseResources();
}

TEST_P(LookdevVisibilityFrameGl, TheVolumesAreRebuiltOnlyWhenDirty) {
    LookdevRenderer renderer;
    LookdevRendererTestAccess state(renderer);
    headFrame(renderer, 1000);
    LookdevResources& set = state.resources();
    ASSERT_TRUE(set.visibilityReady);
    EXPECT_FALSE(state.volumeDirty());
    const auto voxels = [&] {
        const QByteArray bytes = readBackBuffer(rhi(), set.voxelBuffer.get());
        return std::vector<uint32_t>(reinterpret_cast<const uint32_t*>(bytes.constData()),
                                     reinterpret_cast<const uint32_t*>(bytes.constData()) +
                                         bytes.size() / 4);
    };
    const std::vector<uint32_t> built = voxels();
    EXPECT_GT(std::count_if(built.begin(), built.end(), [](uint32_t c) { return c > 0; }), 0);
    // Marks in the voxel counts survive a frame that does not rebuild the volumes.
    const std::vector<uint32_t> marks(size_t(set.voxelBuffer->size() / 4), 0x1234u);
    inFrame(rhi(), [&](QRhiResourceUpdateBatch& batch) {
        batch.uploadStaticBuffer(set.voxelBuffer.get(), marks.data());
    });
    OffscreenTarget window(frameSize, rhi(), 1);
    renderLookdevFrame(renderer, window, headCamera());
    EXPECT_EQ(voxels(), marks);
    renderer.invalidateSurfaces();
    EXPECT_TRUE(state.volumeDirty());
    renderLookdevFrame(renderer, window, headCamera());
    EXPECT_FALSE(state.volumeDirty());
    EXPECT_NE(voxels(), marks);
    renderer.releaseResources();
}

// The path runs on Vulkan only: OpenGL's probe refuses it.
INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevVisibilityFrameGl,
                         ::testing::Values(std::string("Vulkan")), backEndName);

class LookdevVisibilityFallbackGl : public LookdevVisibilityFrameGl {};

TEST_P(LookdevVisibilityFallbackGl, WithoutThePathTheFrameIsTheRasterFrame) {
    std::unique_ptr<LookdevRenderer> raster = makeRasterRenderer();
    const QImage rastered = headFrame(*raster, 1000);
    CapturedMessages messages;
    // On OpenGL the probe refuses the path; on Vulkan a pixel buffer past the storage limit.
    if (GetParam() == "Vulkan")
        overrideStorageBufferLimit(1024);
    LookdevRenderer renderer;
    const QImage image = headFrame(renderer, 1000);
    overrideStorageBufferLimit(0);
    EXPECT_EQ(LookdevRendererTestAccess(renderer).visibilityActive(), 0u);
    EXPECT_FALSE(LookdevRendererTestAccess(renderer).resources().visibilityReady);
    EXPECT_EQ(image, rastered);
    EXPECT_EQ(messages.ours(), QStringList());
    renderer.releaseResources();
    raster->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevVisibilityFallbackGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
