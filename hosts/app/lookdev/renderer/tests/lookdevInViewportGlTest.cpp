// The look-dev renderer inside the viewport's renderer, which still draws every frame itself.
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/render/OffscreenTarget.h"
#include "app/render/OrbitCamera.h"
#include "app/render/tests/renderFixtures.h"
#include "app/viewport/GroomRenderer.h"
#include "mesh/ScalpMesh.h"

#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

class LookdevInViewportGl : public BackEndTest {};

std::shared_ptr<const ScalpMesh> facingTriangle() {
    return std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{-0.5f, -0.4f, 0}, {0.5f, -0.4f, 0}, {0, 0.5f, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
}

TEST_P(LookdevInViewportGl, TheOffscreenFrameWithLookdevOnIsThePlainFrame) {
    OrbitCamera camera;
    camera.target = {0, 0, 0};
    camera.distance = 2.0f;
    const QSize size(96, 64);
    QImage frames[2];
    for (const bool lookdev : {false, true}) {
        SCOPED_TRACE(lookdev);
        GroomRenderer renderer;
        renderer.setScalp(facingTriangle());
        renderer.setLookdev(lookdev);
        OffscreenTarget target(size, rhi(), 1);
        CapturedMessages messages;
        const OffscreenResult result = target.render(renderer, camera, true);
        EXPECT_EQ(result.frames, 1);
        EXPECT_FALSE(renderer.lookdevDrew());
        EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
        // The targets were made all the same, at the frame's size.
        EXPECT_EQ(renderer.lookdev().resources().sceneTarget != nullptr, lookdev);
        if (lookdev) {
            EXPECT_EQ(renderer.lookdev().resources().size, size);
        }
        frames[lookdev] = result.image;
        renderer.releaseResources();
    }
    ASSERT_FALSE(frames[0].isNull());
    saveScreenshot(frames[1], "lookdevOn_" + backend());
    EXPECT_EQ(frames[1], frames[0]);
    // The scalp is drawn: the centre is not the background of the corner.
    EXPECT_NE(frames[1].pixelColor(48, 32), frames[1].pixelColor(1, 1));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevInViewportGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
