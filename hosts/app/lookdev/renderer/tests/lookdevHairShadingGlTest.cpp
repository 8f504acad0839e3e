// Probes of the hair programs through whole frames: ribbon coverage, hair shadowing the
// surfaces, and the melanin exponent's tuning slot.
#include "LookdevRendererTestAccess.h"
#include "lookdevFrameFixtures.h"

#include "strands/HairColor.h"
#include "strands/tests/vec3Expect.h"

#include <QColor>
#include <QVector3D>

#include <gtest/gtest.h>

#include <cmath>

namespace velloran::app {
namespace {

using Hair = std::shared_ptr<const StrandSet>;

// Strands of `points` points from `from` to `to`, side by side `step` apart, all `width` wide.
Hair strandRow(int count, int points, const Vec3f& from, const Vec3f& to, const Vec3f& step,
               float width) {
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(uint64_t(count), uint64_t(points));
    std::vector<Vec3f>& p = set->mutablePoints();
    for (int s = 0; s < count; ++s)
        for (int i = 0; i < points; ++i) {
            const float t = float(i) / float(points - 1);
            p[size_t(s * points + i)] = from + t * (to - from) + float(s) * step;
        }
    std::vector<float>& widths = set->widths.mutate(set->arrayMutex);
    std::fill(widths.begin(), widths.end(), width);
    set->invalidateCaches();
    return set;
}

// One light only, no environment, a black background, no tone map: what the frame shows is
// what the light does.
LightingSetup singleLight(const Vec3f& direction) {
    LightingSetup lighting = lightingPreset("key");
    Light light;
    light.direction = normalized(direction);
    light.intensity = 3.0f;
    lighting.lights = {light};
    lighting.environmentIntensity = 0.0f;
    lighting.backgroundColor = {0, 0, 0};
    lighting.toneMap = 0;
    lighting.ambientOcclusion = false;
    return lighting;
}

class LookdevHairShadingGl : public LookdevFrameTest {};

// The linear value of an sRGB-encoded byte.
float linearOf(int byte) {
    const float c = float(byte) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

TEST_P(LookdevHairShadingGl, AHairBelowHalfAPixelIsDrawnAtTheMinimumWithItsCoverage) {
    OrbitCamera camera;
    camera.target = {0, 0, 0};
    camera.distance = 2.0f;
    camera.yaw = 0.0f;
    camera.pitch = 0.0f;
    const QSize size(64, 64);
    // A pixel at the camera's distance; the strand runs down the middle of column 32.
    const float pixel = 2.0f * std::tan(camera.fov * 0.5f * 3.1415927f / 180.0f) /
                        float(size.height()) * camera.distance;
    float shown[2] = {};
    const float halfWidths[2] = {0.1f, 0.5f};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(halfWidths[k]);
        std::unique_ptr<LookdevRenderer> renderer = makeRasterRenderer();
        HairMaterial material = hairMaterialPreset("white");
        material.widthScale = 1.0f;
        renderer->setHairMaterial(material);
        renderer->setLighting(singleLight({0, 0.3f, 1}));
        renderer->setHair(strandRow(1, 5, {0.5f * pixel, -0.4f, 0}, {0.5f * pixel, 0.4f, 0},
                                    {0, 0, 0}, 2.0f * halfWidths[k] * pixel),
                          nullptr, 1, HairChange());
        OffscreenTarget window(size, rhi(), 1);
        const LookdevFrameRun run = renderLookdevFrame(*renderer, window, camera);
        ASSERT_TRUE(run.rendered);
        // The window shows the scene unmapped: the tonemap only encodes it.
        const QColor middle = run.image.pixelColor(32, 32);
        EXPECT_LT(middle.green(), 250) << "not clipped";
        shown[k] = linearOf(middle.green());
        EXPECT_GT(shown[k], 0.0f) << "the hair is drawn";
    }
    // Over black, the colour is the shaded hair times its coverage.
    EXPECT_NEAR(shown[0] / shown[1], 0.2f, 0.03f) << shown[0] << " / " << shown[1];
}

TEST_P(LookdevHairShadingGl, AHairCurtainShadowsTheScalpBelowIt) {
    // A scalp facing +z, lit from the right front; a curtain of hair hangs 0.3 in front of its
    // middle, so that its shadow falls 0.3 to the left of it, in the camera's plain view. The
    // shaded point lies outside the hair's box, and so outside the visibility path's voxel grid.
    auto scalp = std::make_shared<Surface>();
    scalp->name = "scalp";
    scalp->mesh = surfacetest::flatGrid(8, 2.0f);
    scalp->material = surfaceMaterialPreset("clay");
    OrbitCamera camera;
    camera.target = {1, 1, 0};
    camera.distance = 4.0f;
    camera.yaw = -35.0f;
    camera.pitch = 0.0f;
    const QSize size(96, 96);
    const Vec3f shaded{0.95f, 1.0f, 0.0f};
    // The visibility path runs where the back end has it (Vulkan); elsewhere it is the raster
    // frame again.
    for (const bool visibility : {false, true}) {
        SCOPED_TRACE(visibility ? "visibility path" : "raster path");
        QColor seen[2];
        for (const bool curtain : {false, true}) {
            SCOPED_TRACE(curtain);
            std::unique_ptr<LookdevRenderer> renderer =
                visibility ? std::make_unique<LookdevRenderer>() : makeRasterRenderer();
            renderer->setLighting(singleLight({1, 0, 1}));
            renderer->setSurfaces({scalp});
            if (curtain)
                renderer->setHair(strandRow(300, 8, {1.0f, 1.9f, 0.3f}, {1.0f, 0.1f, 0.3f},
                                            {0.5f / 300.0f, 0, 0}, 0.004f),
                                  nullptr, 1, HairChange());
            OffscreenTarget window(size, rhi(), 1);
            const LookdevFrameRun run = renderLookdevFrame(*renderer, window, camera);
            ASSERT_TRUE(run.rendered);
            if (curtain && visibility && backend() == QStringLiteral("Vulkan")) {
                EXPECT_EQ(LookdevRendererTestAccess(*renderer).visibilityActive(), 1u);
            }
            saveScreenshot(run.image, QStringLiteral("curtain_%1_%2_%3")
                                          .arg(curtain ? "on" : "off",
                                               visibility ? "visibility" : "raster", backend()));
            const QMatrix4x4 viewProjection = camera.projection(1.0f, QMatrix4x4()) * camera.view();
            const QVector3D ndc = viewProjection.map(QVector3D(shaded.x, shaded.y, shaded.z));
            const QPoint at(int((ndc.x() * 0.5f + 0.5f) * float(size.width())),
                            int((0.5f - ndc.y() * 0.5f) * float(size.height())));
            seen[curtain] = run.image.pixelColor(at);
            renderer->releaseResources();
        }
        EXPECT_GT(seen[0].red(), 60) << "the lit scalp";
        EXPECT_LT(seen[1].red(), seen[0].red() * 0.7) << "in the curtain's shadow";
    }
}

TEST_P(LookdevHairShadingGl, AMelaninExponentUpToAHalfStillSquaresTheMelanin) {
    const auto image = [&](const char* tune) {
        const ScopedEnvironment tuning("VELLORAN_APP_TUNE", tune);
        std::unique_ptr<LookdevRenderer> renderer = makeRasterRenderer();
        setHeadScene(*renderer, 400);
        renderer->setLighting(lightingPreset("key"));
        OffscreenTarget window(QSize(64, 64), rhi(), 1);
        const LookdevFrameRun run = renderLookdevFrame(*renderer, window, headCamera());
        EXPECT_TRUE(run.rendered);
        return run.image;
    };
    const QImage squared = image(nullptr);
    ASSERT_FALSE(squared.isNull());
    EXPECT_EQ(image("0,0,0,0.4"), squared);
    EXPECT_NE(image("0,0,0,3"), squared) << "an exponent above a half is used";
}

// A closed sheet of strands of one light colour facing the camera, as hair or as a feather's
// barbs: the linear mean of the middle of the frame, lit by one light, without the R highlight.
Vec3f sheetColour(QRhi* rhi, bool feather, const Vec3f& colour, QImage* shown) {
    auto set = std::make_shared<StrandSet>(
        *strandRow(40, 5, {-0.4f, -0.4f, 0.0f}, {-0.4f, 0.4f, 0.0f}, {0.02f, 0, 0}, 0.03f));
    const auto channel = [&](const char* name, float value) {
        set->addStrandChannel(name, 0.0f);
        std::fill(set->mutableStrandChannel(name)->begin(), set->mutableStrandChannel(name)->end(),
                  value);
    };
    channel("colorR", colour.x);
    channel("colorG", colour.y);
    channel("colorB", colour.z);
    if (feather)
        for (const char* name : {"vaneU", "vaneTipU", "vaneTipV"})
            channel(name, 0.5f);
    std::unique_ptr<LookdevRenderer> renderer = makeRasterRenderer();
    HairMaterial material = hairMaterialPreset("groom");
    material.pigmentSource = 1;
    material.rWeight = 0.0f;
    renderer->setHairMaterial(material);
    renderer->setLighting(singleLight({0, 0.3f, 1}));
    renderer->setHair(set, nullptr, 1, HairChange());
    OrbitCamera camera;
    camera.target = {0, 0, 0};
    camera.distance = 2.0f;
    camera.yaw = 0.0f;
    camera.pitch = 0.0f;
    OffscreenTarget window(QSize(64, 64), rhi, 1);
    const LookdevFrameRun run = renderLookdevFrame(*renderer, window, camera);
    EXPECT_TRUE(run.rendered);
    *shown = run.image;
    Vec3f sum{0, 0, 0};
    for (int y = 24; y < 40; ++y)
        for (int x = 24; x < 40; ++x) {
            const QColor pixel = run.image.pixelColor(x, y);
            sum =
                sum + Vec3f{linearOf(pixel.red()), linearOf(pixel.green()), linearOf(pixel.blue())};
        }
    renderer->releaseResources();
    return sum * (1.0f / 256.0f);
}

// A feather's colour channel is the colour its vane shows: a feather's strands are lit as a
// diffuse sheet of the channel's visible colour, the light's 3 times the sine between strand and
// light over pi. As hair one layer of fibres shows about a third of that, the rest of a hair
// colour coming from light scattered through more hair.
TEST_P(LookdevHairShadingGl, FeatherStrandsShowTheVisibleColourOfTheirChannels) {
    const float lit = 3.0f * std::sqrt(1.0f - 0.3f * 0.3f / 1.09f) / 3.1415927f;
    for (const Vec3f& colour : {Vec3f{0.6f, 0.35f, 0.15f}, defaultHairColor()}) {
        SCOPED_TRACE(colour.x);
        const Vec3f visible = visibleHairColor(colour);
        QImage asHair, asFeather;
        const Vec3f hair = sheetColour(rhi(), false, colour, &asHair);
        const Vec3f feather = sheetColour(rhi(), true, colour, &asFeather);
        saveScreenshot(
            asHair, QStringLiteral("sheet_hair_%1_%2").arg(QString::number(colour.x), backend()));
        saveScreenshot(
            asFeather,
            QStringLiteral("sheet_feather_%1_%2").arg(QString::number(colour.x), backend()));
        EXPECT_TRUE(vec3Near(feather, visible * lit, 0.03f * visible.x))
            << feather.x << ", " << feather.y << ", " << feather.z;
        EXPECT_LT(hair.x, 0.5f * visible.x * lit) << "hair keeps its own look";
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevHairShadingGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
