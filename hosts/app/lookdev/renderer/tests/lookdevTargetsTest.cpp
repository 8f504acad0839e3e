/*
 * Checks the size rule of the screen targets as plain arithmetic, and the target set on Qt's Null
 * back end, where one sample is used. The second test prepares the same window twice and compares
 * resource ids, so a target made again without need is noticed.
 */
#include "app/lookdev/renderer/lookdevTargets.h"

#include "LookdevRendererTestAccess.h"
#include "app/render/tests/renderFixtures.h"
#include "lookdevTargetFixtures.h"

#include <QtGui/private/qrhinull_p.h>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(LookdevTargets, ScreenTargetsScaleTheWindowAndRoundHalfAway) {
    // The scale is held between 0.25 and 2: 3.0 turns 100 x 40 into 200 x 80, and 0.1 turns it
    // into 25 x 10. Halves go up, so 101 x 3 at 0.5 is 50.5 x 1.5 and becomes 51 x 2. A side never
    // falls to 0: 1 x 1 at 0.25 stays 1 x 1.
    const struct {
        QSize window;
        float scale;
        QSize screen;
    } cases[] = {
        {{1, 1}, 0.25f, {1, 1}},   {{100, 40}, 3.0f, {200, 80}},   {{100, 40}, 0.1f, {25, 10}},
        {{101, 3}, 0.5f, {51, 2}}, {{640, 480}, 1.0f, {640, 480}}, {{10, 10}, 2.0f, {20, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.window.width() << " x " << c.window.height() << " at " << c.scale);
        EXPECT_EQ(screenTargetSize(c.window, c.scale), c.screen);
    }
}

// Qt's Null back end: every feature, one sample, no display.
TEST(LookdevTargets, OneSampleDrawsTheSceneIntoItsColourAndASecondPrepareMakesNothing) {
    QRhiNullInitParams params;
    std::unique_ptr<QRhi> rhi(QRhi::create(QRhi::Null, &params));
    ASSERT_NE(rhi, nullptr);
    ASSERT_TRUE(LookdevRenderer::isSupported(rhi.get()));
    {
        // The inner block destroys the renderer, and with it its resources, before the device
        // goes.
        LookdevRenderer renderer;
        CapturedMessages messages;
        const TargetCall first = prepareWindow(renderer, rhi.get(), QSize(64, 48));
        EXPECT_TRUE(first.prepared); // Null makes pipelines too
        EXPECT_TRUE(first.created);
        expectCompleteSet(renderer.resources(), QSize(64, 48), 1);
        EXPECT_EQ(renderer.targetSampleCount(), 1);
        EXPECT_EQ(renderer.targetRenderPass(), renderer.resources().scenePass.get());

        const LookdevResources& set = renderer.resources();
        const quint64 scene = set.sceneTarget->globalResourceId();
        const quint64 color = set.sceneColor->globalResourceId();
        const quint64 sss = set.sssIrradiance->globalResourceId();
        // A mark that the second prepare must leave alone; a reset to 0 would mean the screen
        // targets counted as new.
        LookdevRendererTestAccess(renderer).sampleIndex() = 3;
        prepareWindow(renderer, rhi.get(), QSize(64, 48), true);
        EXPECT_EQ(set.sceneTarget->globalResourceId(), scene);
        EXPECT_EQ(set.sceneColor->globalResourceId(), color);
        EXPECT_EQ(set.sssIrradiance->globalResourceId(), sss);
        EXPECT_EQ(renderer.sampleIndex(), 3);
        EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
    }
}

} // namespace
} // namespace velloran::app
