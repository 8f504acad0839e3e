/*
 * Draws small frames through OffscreenTarget and checks their pixels, frame counts and back-end
 * names. The first two tests pass a null QRhi, so the target makes its own from VELLORAN_APP_RHI.
 * The parameterised tests lend it the fixture's QRhi instead and run once for each entry of
 * testBackends. Marker shapes off the centre show whether an image came back upside down.
 */
#include "app/render/OffscreenTarget.h"

#include "app/render/createOffscreenRhi.h"
#include "renderFixtures.h"

#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// Clears the target to red.
void clearRed(QRhi*, QRhiCommandBuffer* commands, QRhiRenderTarget* target) {
    // The clear belongs to the start of the pass, so a pass without any draw is enough to colour
    // every pixel.
    commands->beginPass(target, QColor(255, 0, 0), {1.0f, 0});
    commands->endPass();
}

TEST(OffscreenTargetGl, TheBackEndNameChoosesOpenGlOrNull) {
    // Case is ignored but spaces are not: "GL" gives OpenGL, while " opengl" with its leading
    // space counts as an unknown name and gives Null.
    const struct {
        const char* value; // null: unset
        const char* backend;
        const char* fallbackApi; // the API the warning names, or null for no warning
    } cases[] = {
        {nullptr, "OpenGL", nullptr},       {"", "OpenGL", nullptr},
        {"GL", "OpenGL", nullptr},          {"opengl", "OpenGL", nullptr},
        {"d3d11", "OpenGL", "Direct3D 11"}, {"direct3d12", "OpenGL", "Direct3D 12"},
        {"vulkan", "Null", nullptr},        {"null", "Null", nullptr},
        {" opengl", "Null", nullptr},       {"metal", "Null", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // The variable and the message capture must both be in place before the target is built,
        // because that is when the QRhi is chosen and the fallback warning printed.
        const ScopedEnvironment environment("VELLORAN_APP_RHI", c.value);
        const CapturedMessages messages;
        OffscreenTarget target(QSize(32, 16), nullptr, 1);
        ASSERT_NE(target.rhi(), nullptr);
        const OffscreenResult result = target.render(clearRed, true);
        EXPECT_EQ(result.backend, QLatin1String(c.backend));
        EXPECT_EQ(result.frames, 1);
        if (c.fallbackApi) {
            EXPECT_EQ(messages.countOf(fallbackLine(c.fallbackApi)), 1)
                << messages.texts().join('\n').toStdString();
        } else {
            // Rules out only the fallback warning's wording, so an unrelated message from Qt or
            // the driver does not fail the case.
            EXPECT_FALSE(messages.texts().join('\n').contains(QLatin1String("asks for")));
        }
        // Null still counts its frame but has no pixels to give back, so the image and time checks
        // below do not apply.
        if (QLatin1String(c.backend) == QLatin1String("Null")) {
            EXPECT_TRUE(result.image.isNull());
            continue;
        }
        ASSERT_EQ(result.image.size(), QSize(32, 16));
        EXPECT_EQ(result.image.pixelColor(5, 3), QColor(255, 0, 0));
        EXPECT_GT(result.msPerFrame, 0.0);
        // With a single frame the average is that frame's own time, hence the exact comparison.
        EXPECT_EQ(result.firstFrameMs, result.msPerFrame);
        // Qt 6.4's OpenGL back end reports no GPU time, so none is made up.
        EXPECT_EQ(result.gpuMsPerFrame, 0.0);
    }
}

TEST(OffscreenTargetGl, WithTheVariableUnsetTheViewsTopIsRowZero) {
    const ScopedEnvironment environment("VELLORAN_APP_RHI", nullptr);
    OffscreenTarget target(QSize(40, 40), nullptr, 1);
    ASSERT_NE(target.rhi(), nullptr);
    // Checked first because a fall back to Null would give no image, and the pixel checks would
    // say nothing about orientation.
    ASSERT_EQ(target.rhi()->backend(), QRhi::OpenGLES2);
    // The top tenth of the view in clip space: y from 0.8 to 1.
    const QImage image = drawFrame(target.rhi(), QSize(40, 40), 1,
                                   {TestDraw{DrawKind::Mesh,
                                             {quadPositions(-1, 0.8f, 1, 1)},
                                             ViewportBlock{.color = {1, 0, 0, 1}}}});
    ASSERT_FALSE(image.isNull());
    saveScreenshot(image, QStringLiteral("offscreen_top_marker_unset"));
    // The band is 0.2 of the 2 units of clip height, so 4 of the 40 rows: 0 to 3. Upside down it
    // would fill rows 36 to 39, so row 36 must keep the transparent clear colour.
    EXPECT_EQ(image.pixelColor(20, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(20, 3), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(20, 36), QColor(0, 0, 0, 0));
}

// Gives these tests a suite name of their own, which the instantiation at the end ties to the back
// ends.
class OffscreenBackEndGl : public BackEndTest {};

TEST_P(OffscreenBackEndGl, ATopMarkerLandsInRowZero) {
    for (const int samples : {1, 4}) {
        const QImage image = drawFrame(rhi(), QSize(48, 40), samples,
                                       {TestDraw{DrawKind::Mesh,
                                                 {quadPositions(-1, 0.8f, 1, 1)},
                                                 ViewportBlock{.color = {1, 0, 0, 1}}},
                                        TestDraw{DrawKind::Mesh,
                                                 {quadPositions(-1, -1, -0.5f, 1)},
                                                 ViewportBlock{.color = {0, 0, 1, 1}}}});
        ASSERT_EQ(image.size(), QSize(48, 40));
        saveScreenshot(image,
                       QStringLiteral("offscreen_top_marker_%1_%2").arg(backend()).arg(samples));
        // Red along the top rows, blue down the left quarter, nothing elsewhere.
        EXPECT_EQ(image.pixelColor(30, 0), QColor(255, 0, 0)) << samples;
        // This pixel would be red in a flipped image.
        EXPECT_EQ(image.pixelColor(30, 39), QColor(0, 0, 0, 0)) << samples;
        // The blue quad spans a quarter of the width, columns 0 to 11 of 48, so column 2 is inside
        // it; column 40 would be blue only if left and right were swapped.
        EXPECT_EQ(image.pixelColor(2, 20), QColor(0, 0, 255)) << samples;
        EXPECT_EQ(image.pixelColor(40, 20), QColor(0, 0, 0, 0)) << samples;
    }
}

TEST_P(OffscreenBackEndGl, SamplesAboveOneAddAMultisampleBufferResolvedIntoTheTexture) {
    // A count of 0 is taken as 1: no multisample buffer is made, and the depth buffer has one
    // sample.
    for (const int samples : {0, 1, 4}) {
        SCOPED_TRACE(samples);
        OffscreenTarget target(QSize(24, 24), rhi(), samples);
        ASSERT_NE(target.renderTarget(), nullptr);
        EXPECT_EQ(target.rhi(), rhi());
        // The texture that is read back has one sample at every count, while the depth buffer must
        // match the buffer that is drawn into.
        EXPECT_EQ(target.colorTexture()->sampleCount(), 1);
        EXPECT_EQ(target.depthStencil()->sampleCount(), samples > 1 ? 4 : 1);
        if (samples > 1) {
            ASSERT_NE(target.msaaColor(), nullptr);
            EXPECT_EQ(target.msaaColor()->sampleCount(), 4);
        } else {
            EXPECT_EQ(target.msaaColor(), nullptr);
        }
        const OffscreenResult result = target.render(clearRed, true);
        EXPECT_EQ(result.frames, 1);
        ASSERT_EQ(result.image.size(), QSize(24, 24));
        EXPECT_EQ(result.image.pixelColor(12, 12), QColor(255, 0, 0));
    }
    // The QRhi was lent: it still draws after the targets are gone.
    OffscreenTarget again(QSize(8, 8), rhi(), 1);
    EXPECT_EQ(again.render(clearRed, true).frames, 1);
}

TEST_P(OffscreenBackEndGl, ATargetTooLargeForTheDeviceDrawsNothing) {
    // The width of 100000 is beyond the device's texture limit, so no render target is made.
    // render must then leave the callback alone and report no frames, yet still name the back end.
    OffscreenTarget target(QSize(100000, 4), rhi(), 1);
    EXPECT_EQ(target.renderTarget(), nullptr);
    bool drew = false;
    const OffscreenResult result =
        target.render([&](QRhi*, QRhiCommandBuffer*, QRhiRenderTarget*) { drew = true; }, true);
    EXPECT_FALSE(drew);
    EXPECT_EQ(result.backend, QString::fromLatin1(rhi()->backendName()));
    EXPECT_EQ(result.frames, 0);
    EXPECT_TRUE(result.image.isNull());
    EXPECT_EQ(result.msPerFrame, 0.0);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, OffscreenBackEndGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
