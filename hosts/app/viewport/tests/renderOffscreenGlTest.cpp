// Offscreen runs of the renderer, the frame the command line renders unattended, and the
// devices a renderer meets and loses.
#include "app/lookdev/Surface.h"
#include "app/render/isSoftwareRasteriser.h"
#include "app/render/tests/renderFixtures.h"
#include "app/viewport/GroomRenderer.h"
#include "app/viewport/renderOffscreen.h"
#include "display/DisplayBuilder.h"
#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "display/DisplaySettings.h"
#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "display/tests/guideFixtures.h"
#include "strands/StrandSet.h"
#include "viewportFixtures.h"

#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace velloran::app {
namespace {

const QColor viewportBackground(23, 24, 27);

// The scalp's centre from the front and above, on 320 x 240.
OrbitCamera sceneCamera() {
    OrbitCamera camera;
    camera.target = {0, 0.1f, 0};
    camera.distance = 3.0f;
    camera.yaw = 0.0f;
    camera.pitch = 25.0f;
    return camera;
}
const QSize sceneSize(320, 240);
// On the brush band, where the patch's front strands stand before it: halfway between the
// ring's front and side (where the lines' samples leave seams along the screen's axes).
const Vec3f onBrushBand{0.346f, 0.002f, -0.154f};

// A 2 x 2 grid scalp; right of its centre and behind it a dense patch of 40 x 40 strands
// (0.005 apart, 0.3 high, all of one id so a random colour is one colour); two guides of three
// points on the left, front; a band of concentric circles on the scalp around the patch's
// centre, as the brush draws it.
struct Scene {
    std::shared_ptr<const ScalpMesh> scalp = gridScalp(8, 1.0f);
    std::shared_ptr<StrandSet> strands =
        standingStrands({{0.2f, 0, -0.3f}, 40, 40, 0.005f, 6, 0.3f, 0.02f, 1, 77});
    std::shared_ptr<GuideHierarchy> guides = std::make_shared<GuideHierarchy>();
    DisplaySettings settings;
    DisplayBuilder builder;
    DisplayGeometry brush;
    Vec3f brushColor{1.0f, 0.85f, 0.1f};

    explicit Scene(int colorMode) {
        settings.colorMode = colorMode;
        test::appendGroup(*guides, 1, "Main", 0);
        test::appendGuide(*guides, 1, 1, 0,
                          {{-0.5f, 0, 0.3f}, {-0.5f, 0.15f, 0.3f}, {-0.5f, 0.3f, 0.3f}});
        test::appendGuide(*guides, 2, 1, 0,
                          {{-0.3f, 0, 0.3f}, {-0.3f, 0.15f, 0.3f}, {-0.3f, 0.3f, 0.3f}});
        DisplayInputs inputs;
        inputs.strands = strands;
        inputs.scalp = scalp;
        inputs.hierarchy = guides;
        inputs.strandsVersion = 1;
        inputs.guidesVersion = 1;
        inputs.strandsIdentity = 1;
        builder.build(inputs, settings);
        brush.overlay = true;
        for (int ring = 0; ring < 21; ++ring) {
            std::vector<Vec3f> circle;
            const float radius = 0.04f + 0.0025f * float(ring);
            for (int k = 0; k <= 96; ++k) {
                const float a = 2.0f * 3.1415927f * float(k) / 96.0f;
                circle.push_back(
                    {0.3f + radius * std::sin(a), 0.002f, -0.2f + radius * std::cos(a)});
            }
            brush.addPolyline(circle.data(), circle.size());
        }
        for (uint64_t v = 0; v < brush.vertexCount(); ++v)
            brush.colors.insert(brush.colors.end(),
                                {brushColor.x, brushColor.y, brushColor.z, 1.0f});
    }

    // What the main window hands the renderer before a frame, the hair the look-dev frame
    // shades included; the brush under that version.
    void show(GroomRenderer& renderer, uint64_t brushVersion = 1) const {
        renderer.widthCoverage = settings.widthCoverage;
        renderer.clumpLod = settings.clumpLod;
        renderer.clumpLodError = settings.clumpLodError;
        HairLook look;
        look.specular = 0.0f; // no highlight: the lit colour is the tint times the light
        renderer.setHairLook(look);
        renderer.setScalp(scalp);
        renderer.setDisplayFrame(builder.frame());
        renderer.setHair(strands, 1, HairChange{1, 0, nullptr});
        if (brushVersion != 0)
            renderer.setBrushOverlay(brush, brushVersion);
    }
    const DisplayFrame& frame() const { return builder.frame(); }
};

Vec3f lightDirection() {
    const Vec3f l{0.4f, 0.8f, 0.6f};
    return l * (1.0f / length(l));
}

// The pixel within `tolerance` of 255 x the colour in each channel.
void expectPixel(const QImage& image, int x, int y, const Vec3f& rgb, int tolerance,
                 const char* what) {
    const QColor got = image.pixelColor(x, y);
    const int want[3] = {int(std::lround(255.0f * rgb.x)), int(std::lround(255.0f * rgb.y)),
                         int(std::lround(255.0f * rgb.z))};
    const int have[3] = {got.red(), got.green(), got.blue()};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(have[c], want[c], tolerance)
            << what << " at (" << x << ", " << y << ") channel " << c << ": got "
            << ::testing::PrintToString(got);
}

struct Probes {
    QColor scalp, shadow, strand, dot, brush, corner;
};

// The front row of the patch halfway up.
const Vec3f onStrand{0.3f, 0.15f, -0.105f};
// The scalp before the patch, where the look-dev frame's rim light, from behind, casts the
// patch's shadow.
const Vec3f inRimShadow{0.21f, 0.0f, 0.14f};

// The plain frame's scalp and strands, as its shaders light them.
void expectPlainScalpAndStrands(const Scene& scene, const QImage& image,
                                const GroomRenderer& renderer) {
    const OrbitCamera camera = sceneCamera();
    const Vec3f eye = camera.eye();
    const Vec3f l = lightDirection();
    int x = 0, y = 0;

    // The scalp lit from above: key light, ambient 0.25, the rim of a surface seen at a slant.
    EXPECT_TRUE(projectToPixel(camera, sceneSize, {0, 0, 0}, x, y));
    {
        const Vec3f base = renderer.scalpSurface()->material.baseColor;
        const float facing = 1.0f - eye.y / length(eye);
        const float rim = 0.15f * facing * facing * facing;
        const float light = 0.25f + 0.75f * l.y;
        expectPixel(image, x, y, base * light + Vec3f{rim, rim, rim}, 3, "scalp");
    }

    EXPECT_TRUE(projectToPixel(camera, sceneSize, onStrand, x, y));
    if (scene.settings.colorMode == 0) {
        const DisplayLayer& layer = scene.frame().layers[1];
        EXPECT_EQ(renderer.layerItem(1).kind, DrawKind::LitLines);
        // Hair light along +y: diffuse by the sine to the light, the frame's normal, the ramp
        // from root to tip.
        const StrandLines& lines = *layer.geometry->lines;
        std::vector<float> normals(3 * scene.strands->pointCount());
        lines.writeFrames(normals.data(), nullptr);
        const uint64_t strand = 39 * 40 + 20; // the front row's middle
        const uint64_t point = scene.strands->offsets.get()[strand] + 2;
        const Vec3f n{normals[3 * point], normals[3 * point + 1], normals[3 * point + 2]};
        const float diffuse = std::sqrt(1.0f - l.y * l.y);
        const float facing = 0.5f + 0.5f * dot(n, l);
        const float ramp = 0.65f + 0.35f * 0.5f;
        const float light = (0.25f + 0.75f * diffuse * facing) * ramp;
        const Vec3f tint{layer.color[0], layer.color[1], layer.color[2]};
        expectPixel(image, x, y, tint * light, 6, "lit strand");
    } else {
        const DisplayLayer& layer = scene.frame().layers[2];
        EXPECT_EQ(renderer.layerItem(2).kind, DrawKind::ColoredStrands);
        const std::vector<float> colors = layer.geometry->lines->colors->pointColors();
        const Vec3f own{colors[0], colors[1], colors[2]};
        const Vec3f tint{layer.color[0], layer.color[1], layer.color[2]};
        expectPixel(image, x, y, {own.x * tint.x, own.y * tint.y, own.z * tint.z}, 3,
                    "coloured strand");
    }
}

// What either frame shows: the scalp, the patch before it, and the guide dots and brush drawn
// over the frame in their own colours on the viewport's background.
Probes probeScene(const Scene& scene, const QImage& image, const GroomRenderer& renderer,
                  bool lookdev) {
    EXPECT_EQ(renderer.lookdevDrew(), lookdev);
    if (!lookdev)
        expectPlainScalpAndStrands(scene, image, renderer);
    const OrbitCamera camera = sceneCamera();
    Probes probes;
    int x = 0, y = 0;
    EXPECT_TRUE(projectToPixel(camera, sceneSize, {0, 0, 0}, x, y));
    probes.scalp = image.pixelColor(x, y);
    EXPECT_NE(probes.scalp, viewportBackground);
    EXPECT_TRUE(projectToPixel(camera, sceneSize, inRimShadow, x, y));
    probes.shadow = image.pixelColor(x, y);
    if (lookdev) {
        EXPECT_LT(probes.shadow.red(), 0.92 * probes.scalp.red()) << "the hair shadows the scalp";
    }
    EXPECT_TRUE(projectToPixel(camera, sceneSize, onStrand, x, y));
    probes.strand = image.pixelColor(x, y);
    EXPECT_NE(probes.strand, probes.scalp) << "the patch stands before the scalp";

    // The first guide's tip dot, in its guide's colour.
    const GuidePoints& dots = scene.frame().guidePoints;
    EXPECT_FALSE(dots.positions.empty());
    size_t tip = 0;
    for (size_t k = 0; k < dots.positions.size(); ++k)
        if (dots.positions[k].x < -0.4f && dots.positions[k].y > dots.positions[tip].y)
            tip = k;
    EXPECT_TRUE(projectToPixel(camera, sceneSize, dots.positions[tip], x, y));
    expectPixel(image, x, y, dots.colors[tip], 2, "guide dot");
    probes.dot = image.pixelColor(x, y);

    // The brush over the strands.
    EXPECT_TRUE(projectToPixel(camera, sceneSize, onBrushBand, x, y));
    expectPixel(image, x, y, scene.brushColor, 2, "brush band");
    probes.brush = image.pixelColor(x, y);

    EXPECT_EQ(image.pixelColor(1, 1), viewportBackground);
    probes.corner = image.pixelColor(1, 1);
    return probes;
}

class RenderOffscreenGl : public BackEndTest {};

// The probes of two frames within 2 in every channel, the hair's own colour only when asked.
void expectAlike(const Probes& a, const Probes& b, bool withHair) {
    std::vector<std::pair<QColor, QColor>> alike = {{a.scalp, b.scalp},
                                                    {a.shadow, b.shadow},
                                                    {a.dot, b.dot},
                                                    {a.brush, b.brush},
                                                    {a.corner, b.corner}};
    if (withHair)
        alike.emplace_back(a.strand, b.strand);
    for (const auto& [p, q] : alike) {
        EXPECT_NEAR(p.red(), q.red(), 2)
            << ::testing::PrintToString(p) << " against " << ::testing::PrintToString(q);
        EXPECT_NEAR(p.green(), q.green(), 2);
        EXPECT_NEAR(p.blue(), q.blue(), 2);
    }
}

// The default render is the look-dev frame; the plain one when look-dev is off.
TEST(RenderOffscreenDefaultGl, TheUnattendedRenderShowsTheSceneOnOpenGlAndVulkanAlike) {
    const ScopedEnvironment unset("VELLORAN_APP_RHI", nullptr);
    const TestRhi vulkan = makeTestRhi(QStringLiteral("Vulkan"));
    ASSERT_NE(vulkan.rhi, nullptr);
    QColor lookdevHair;
    for (const auto& [lookdev, colorMode] :
         {std::pair{true, 0}, std::pair{true, 3}, std::pair{false, 0}, std::pair{false, 3}}) {
        SCOPED_TRACE(::testing::Message() << "look-dev " << lookdev << ", mode " << colorMode);
        const QString path = lookdev ? QStringLiteral("lookdev") : QStringLiteral("plain");
        const Scene scene(colorMode);
        // Vulkan has the compute visibility path, which OpenGL refuses: the raster path first,
        // for the same frame as OpenGL's.
        const auto render = [&](QRhi* rhi, bool rasterPath, const QString& name) {
            std::unique_ptr<GroomRenderer> renderer;
            {
                const ScopedEnvironment hairPath("VELLORAN_APP_HAIR_PATH",
                                                 rasterPath ? "legacy" : nullptr);
                renderer = std::make_unique<GroomRenderer>();
            }
            scene.show(*renderer);
            if (!lookdev)
                renderer->setLookdev(false);
            const OffscreenResult result =
                renderOffscreen(*renderer, sceneCamera(), sceneSize, 1, rhi, 4);
            EXPECT_EQ(result.backend, rhi ? QStringLiteral("Vulkan") : QStringLiteral("OpenGL"));
            EXPECT_EQ(result.image.size(), sceneSize);
            saveScreenshot(result.image,
                           QStringLiteral("scene_%1_mode%2_%3").arg(path).arg(colorMode).arg(name));
            const Probes probes = probeScene(scene, result.image, *renderer, lookdev);
            renderer->releaseResources();
            return probes;
        };
        const Probes onGl = render(nullptr, false, QStringLiteral("OpenGL"));
        expectAlike(onGl, render(vulkan.rhi.get(), true, QStringLiteral("Vulkan")), true);
        if (!lookdev)
            continue;
        // The look-dev image holds the strands in every colour mode: the mode's coloured
        // strands are not drawn into it.
        if (colorMode == 0)
            lookdevHair = onGl.strand;
        EXPECT_EQ(onGl.strand, lookdevHair);
        // The visibility path shades the hair from voxel volumes: the sky's volume, summed
        // along these upright strands, darkens the dense patch more than the sky's deep
        // opacity map does ((2, 1, 0) against (17, 8, 2)). The scalp and the hair's shadow on
        // it agree.
        expectAlike(onGl, render(vulkan.rhi.get(), false, QStringLiteral("Vulkan_visibility")),
                    false);
    }
}

TEST(RenderOffscreenDefaultGl, WithoutTheBrushALitStrandShowsWhereTheBandIsDrawn) {
    const ScopedEnvironment unset("VELLORAN_APP_RHI", nullptr);
    const Scene scene(0);
    GroomRenderer renderer;
    scene.show(renderer, 0);
    renderer.setLookdev(false); // the lit strands' shading is the plain frame's
    const QImage image = renderOffscreen(renderer, sceneCamera(), sceneSize, 1, nullptr, 4).image;
    int x = 0, y = 0;
    ASSERT_TRUE(projectToPixel(sceneCamera(), sceneSize, onBrushBand, x, y));
    // Lit strands without highlight: the tint times one light factor in every channel.
    const QColor got = image.pixelColor(x, y);
    const std::array<float, 4>& tint = scene.frame().layers[1].color;
    const float factor = float(got.red()) / (255.0f * tint[0]);
    EXPECT_GT(factor, 0.2f);
    EXPECT_NEAR(got.green(), 255.0f * tint[1] * factor, 4.0f) << ::testing::PrintToString(got);
    EXPECT_NEAR(got.blue(), 255.0f * tint[2] * factor, 4.0f) << ::testing::PrintToString(got);
}

TEST(RenderOffscreenDefaultGl, NothingSetGivesAnOpenGlImageOfTheBackground) {
    const ScopedEnvironment unset("VELLORAN_APP_RHI", nullptr);
    GroomRenderer renderer;
    const OffscreenResult result =
        renderOffscreen(renderer, OrbitCamera(), QSize(64, 48), 1, nullptr, 4);
    EXPECT_EQ(result.backend, QStringLiteral("OpenGL"));
    EXPECT_EQ(result.frames, 1);
    ASSERT_EQ(result.image.size(), QSize(64, 48));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(result.image.pixelColor(x, y), viewportBackground) << x << ", " << y;
    // Everything it made went with the target's own QRhi.
    EXPECT_EQ(renderer.rhi(), nullptr);
    EXPECT_EQ(renderer.pipelines().rhi, nullptr);
}

TEST(RenderOffscreenDefaultGl, TheTargetsOwnDeviceTakesTheRenderersObjectsWithIt) {
    const ScopedEnvironment unset("VELLORAN_APP_RHI", nullptr);
    const Scene scene(0);
    GroomRenderer renderer;
    scene.show(renderer);
    renderOffscreen(renderer, sceneCamera(), sceneSize, 2, nullptr, 1);
    EXPECT_EQ(renderer.rhi(), nullptr);
    EXPECT_EQ(renderer.layerItem(1).positions, nullptr);
    EXPECT_EQ(renderer.scalpItem().positions, nullptr);
    EXPECT_TRUE(renderer.scalpItem().cpuDirty);
    // The next run, on another device, draws the scalp again from what the CPU holds.
    const QImage image = renderOffscreen(renderer, sceneCamera(), sceneSize, 1, nullptr, 1).image;
    int x = 0, y = 0;
    ASSERT_TRUE(projectToPixel(sceneCamera(), sceneSize, {0, 0, 0}, x, y));
    EXPECT_NE(image.pixelColor(x, y), viewportBackground);
}

TEST_P(RenderOffscreenGl, ACallersDeviceKeepsTheRenderersObjects) {
    const Scene scene(0);
    GroomRenderer renderer;
    renderer.setLookdev(false);
    scene.show(renderer);
    const OffscreenResult result = renderOffscreen(renderer, sceneCamera(), sceneSize, 1, rhi(), 1);
    EXPECT_EQ(result.frames, 1);
    EXPECT_EQ(renderer.rhi(), rhi());
    EXPECT_NE(renderer.layerItem(1).positions, nullptr);
    EXPECT_EQ(renderer.pipelines().rhi, rhi());
    renderer.releaseResources();
}

// Four samples a look-dev pass would quadruple the fill of every pass on a CPU rasteriser.
TEST_P(RenderOffscreenGl, LookdevPassesTakeOneSampleOnACpuRasteriser) {
    const Scene scene(0);
    GroomRenderer renderer;
    scene.show(renderer);
    const int before = renderer.lookdev().sceneSampleCount;
    renderOffscreen(renderer, sceneCamera(), sceneSize, 1, rhi(), 1);
    EXPECT_EQ(renderer.lookdev().sceneSampleCount, isSoftwareRasteriser(*rhi()) ? 1 : before);
    renderer.releaseResources();
}

// How many frames a run draws and how its times are reported.
TEST_P(RenderOffscreenGl, ARunDrawsAtLeastOneFrameAndAveragesTheLaterOnes) {
    const Scene scene(0);
    for (const int asked : {0, -5, 1, 2, 3}) {
        SCOPED_TRACE(asked);
        GroomRenderer renderer;
        scene.show(renderer);
        const OffscreenResult result =
            renderOffscreen(renderer, sceneCamera(), sceneSize, asked, rhi(), 1);
        EXPECT_EQ(result.frames, std::max(asked, 1));
        EXPECT_EQ(result.backend, backend());
        ASSERT_EQ(result.image.size(), sceneSize);
        EXPECT_GT(result.firstFrameMs, 0.0);
        EXPECT_GT(result.msPerFrame, 0.0);
        if (asked <= 1) {
            EXPECT_EQ(result.msPerFrame, result.firstFrameMs);
        }
        // No GPU time to average: OpenGL reports none, and the harness's Vulkan device is not
        // made for profiling.
        EXPECT_EQ(result.gpuMsPerFrame, 0.0);
        renderer.releaseResources();
    }
}

// A renderer losing its device without being told, then drawing on a new one.
class GroomRendererDevicesGl : public BackEndTest {};

TEST_P(GroomRendererDevicesGl, ADeviceDestroyedUnderTheRendererReleasesItsObjects) {
    const Scene scene(0);
    GroomRenderer renderer;
    renderer.setLookdev(false);
    scene.show(renderer);
    {
        TestRhi first = makeTestRhi(backend());
        ASSERT_NE(first.rhi, nullptr);
        renderFrame(renderer, first.rhi.get(), sceneCamera(), sceneSize);
        ASSERT_EQ(renderer.rhi(), first.rhi.get());
        ASSERT_NE(renderer.layerItem(1).positions, nullptr);
    }
    EXPECT_EQ(renderer.rhi(), nullptr);
    EXPECT_EQ(renderer.layerItem(1).positions, nullptr);
    EXPECT_EQ(renderer.pipelines().rhi, nullptr);

    // A new device, perhaps at the same address: the renderer draws as a new one does.
    TestRhi second = makeTestRhi(backend());
    ASSERT_NE(second.rhi, nullptr);
    scene.show(renderer, 2);
    const QImage image = renderFrame(renderer, second.rhi.get(), sceneCamera(), sceneSize);
    GroomRenderer fresh;
    fresh.setLookdev(false);
    scene.show(fresh);
    EXPECT_EQ(image, renderFrame(fresh, second.rhi.get(), sceneCamera(), sceneSize));
    saveScreenshot(image, QStringLiteral("new_device_") + backend());
    renderer.releaseResources();
    fresh.releaseResources();
}

TEST_P(GroomRendererDevicesGl, OnlyTheDeviceDrawnWithReleasesTheRenderer) {
    // Qt 6.4 resolves Vulkan functions through the last instance made: the device made last
    // goes first.
    const Scene scene(0);
    TestRhi other = makeTestRhi(backend());
    TestRhi kept = makeTestRhi(backend());
    ASSERT_TRUE(other.rhi && kept.rhi);
    GroomRenderer renderer;
    renderer.setLookdev(false);
    scene.show(renderer);
    renderFrame(renderer, other.rhi.get(), sceneCamera(), sceneSize);
    // On to the kept device, which the renderer now draws with.
    scene.show(renderer, 2);
    const QImage image = renderFrame(renderer, kept.rhi.get(), sceneCamera(), sceneSize);
    other.rhi.reset();
    EXPECT_EQ(renderer.rhi(), kept.rhi.get());
    ASSERT_NE(renderer.layerItem(1).positions, nullptr);
    EXPECT_EQ(renderFrame(renderer, kept.rhi.get(), sceneCamera(), sceneSize), image);
    renderer.releaseResources();
}

TEST_P(GroomRendererDevicesGl, ARendererGoneBeforeItsDeviceIsNeverCalled) {
    const Scene scene(0);
    TestRhi device = makeTestRhi(backend());
    ASSERT_NE(device.rhi, nullptr);
    GroomRenderer staying;
    scene.show(staying);
    renderFrame(staying, device.rhi.get(), sceneCamera(), sceneSize);
    {
        GroomRenderer going;
        scene.show(going);
        renderFrame(going, device.rhi.get(), sceneCamera(), sceneSize);
    }
    // The gone renderer's callback finds its token expired; the staying one is released.
    device.rhi.reset();
    EXPECT_EQ(staying.rhi(), nullptr);
    EXPECT_EQ(staying.layerItem(1).positions, nullptr);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, RenderOffscreenGl, ::testing::ValuesIn(testBackends),
                         backEndName);
INSTANTIATE_TEST_SUITE_P(BackEnds, GroomRendererDevicesGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
