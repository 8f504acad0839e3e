// The look-dev renderer inside the viewport's renderer: with look-dev on, the offscreen frame is
// the look-dev image.
#include "app/lookdev/LookSettings.h"
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/render/OffscreenTarget.h"
#include "app/render/OrbitCamera.h"
#include "app/render/tests/renderFixtures.h"
#include "app/viewport/GroomRenderer.h"
#include "app/viewport/renderOffscreen.h"
#include "mesh/ScalpMesh.h"

#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

class LookdevInViewportGl : public BackEndTest {};

// Lies in the plane z = 0 around the origin, the camera's target, and its corners run
// anticlockwise as seen from +z.
std::shared_ptr<const ScalpMesh> facingTriangle() {
    return std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{-0.5f, -0.4f, 0}, {0.5f, -0.4f, 0}, {0, 0.5f, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
}

TEST_P(LookdevInViewportGl, TheOffscreenFrameWithLookdevOnIsTheLookdevImage) {
    // The raster hair path: this frame has no hair to see.
    const ScopedEnvironment rasterPath("VELLORAN_APP_HAIR_PATH", "legacy");
    OrbitCamera camera;
    camera.target = {0, 0, 0};
    camera.distance = 2.0f;
    camera.yaw = 0.0f;
    camera.pitch = 0.0f;
    // The size fixes the pixels read at the end: (48, 32) is the middle of the image.
    const QSize size(96, 64);
    QImage frames[2];
    // The plain frame comes first and the look-dev frame second, and the flag doubles as the index
    // into `frames`. Each turn has its own renderer, so nothing carries over from one to the
    // other.
    for (const bool lookdev : {false, true}) {
        SCOPED_TRACE(lookdev);
        GroomRenderer renderer;
        renderer.setScalp(facingTriangle());
        LightingSetup lighting = lightingPreset("key");
        // Two samples leave the image unfinished after one frame and complete after the next, so
        // both answers of needsAnotherFrame can be checked.
        lighting.refineSamples = 2;
        renderer.setLighting(lighting);
        renderer.setLookdev(lookdev);
        CapturedMessages messages;
        const OffscreenResult first = renderOffscreen(renderer, camera, size, 1, rhi(), 1);
        EXPECT_EQ(first.frames, 1);
        EXPECT_EQ(renderer.lookdevDrew(), lookdev);
        // One of two refine samples is in: the viewport asks for the next frame at once.
        EXPECT_EQ(renderer.needsAnotherFrame(), lookdev);
        frames[lookdev] = first.image;
        if (lookdev) {
            EXPECT_EQ(renderer.lookdev().sampleIndex(), 1);
            // The same camera and size again, so the second sample adds to the first instead of
            // starting over: the index goes from 1 to 2 and no further frame is wanted.
            renderOffscreen(renderer, camera, size, 1, rhi(), 1);
            EXPECT_TRUE(renderer.lookdevDrew());
            EXPECT_EQ(renderer.lookdev().sampleIndex(), 2);
            EXPECT_FALSE(renderer.needsAnotherFrame());
        }
        EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
        renderer.releaseResources();
    }
    // The pixels are read below, which needs real images, so a missing one ends the test here.
    ASSERT_FALSE(frames[0].isNull());
    ASSERT_FALSE(frames[1].isNull());
    saveScreenshot(frames[0], "viewportPlain_" + backend());
    saveScreenshot(frames[1], "viewportLookdev_" + backend());
    EXPECT_NE(frames[1], frames[0]);
    // The shaded scalp over the look-dev background.
    const QColor centre = frames[1].pixelColor(48, 32);
    // The corner lies outside the triangle and shows background. The sum of the three channels can
    // reach 765, so the bound of 30 tells a lit scalp from a black one without fixing its shade.
    const QColor corner = frames[1].pixelColor(1, 1);
    EXPECT_NE(centre, corner);
    EXPECT_GT(centre.red() + centre.green() + centre.blue(), 30) << "the scalp is lit";
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevInViewportGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
