// Refine samples drawn in slices over several frames, held and resumed, against the same
// samples drawn whole.
#include "lookdevFrameFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace velloran::app {
namespace {

constexpr int refineSamples = 4;
const QSize imageSize(256, 256);

// A clock that moves `stepMs` at every reading.
std::function<int64_t()> steppingClock(double stepMs) {
    auto now = std::make_shared<int64_t>(0);
    return [now, stepMs] { return *now += int64_t(stepMs * 1e6); };
}

class LookdevRefineSlicesGl : public LookdevFrameTest {
protected:
    std::unique_ptr<LookdevRenderer> headRenderer(double sliceMs, double clockStepMs) {
        std::unique_ptr<LookdevRenderer> renderer = makeRasterRenderer();
        setHeadScene(*renderer, 2000);
        LightingSetup lighting = lightingPreset("studio");
        lighting.refineSamples = refineSamples;
        renderer->setLighting(lighting);
        renderer->refineSliceMs = sliceMs;
        renderer->frameClock = steppingClock(clockStepMs);
        return renderer;
    }
};

TEST_P(LookdevRefineSlicesGl, AHeldAndResumedRefinementConvergesToTheWholeSamplesImage) {
    OffscreenTarget window(imageSize, rhi(), 1);
    CapturedMessages messages;
    // Frames far apart: no slice is timed, so each keeps its first size.
    std::unique_ptr<LookdevRenderer> whole = headRenderer(0.0, 1000.0);
    LookdevFrameRun wholeRun;
    for (int frame = 0; frame < refineSamples + 2 && whole->isRefining(); ++frame)
        wholeRun = renderLookdevFrame(*whole, window, headCamera());
    ASSERT_FALSE(whole->isRefining());
    EXPECT_EQ(whole->sliceCount(), 0u);

    std::unique_ptr<LookdevRenderer> sliced = headRenderer(35.0, 1000.0);
    LookdevFrameRun run;
    int frames = 0;
    bool held = false;
    while (sliced->isRefining() && frames < 400) {
        run = renderLookdevFrame(*sliced, window, headCamera());
        ASSERT_TRUE(run.rendered) << "frame " << frames;
        ++frames;
        if (!held && sliced->sampleIndex() == 2 && sliced->sliceOpen()) {
            // Input arrives half way through sample 2: nothing is drawn until it is let go.
            held = true;
            sliced->refinementHeld = true;
            const uint64_t slices = sliced->sliceCount();
            for (int k = 0; k < 3; ++k) {
                const LookdevFrameRun heldRun = renderLookdevFrame(*sliced, window, headCamera());
                EXPECT_TRUE(heldRun.rendered);
                EXPECT_EQ(heldRun.image, run.image) << "held frame " << k;
            }
            EXPECT_EQ(sliced->sliceCount(), slices);
            EXPECT_EQ(sliced->sampleIndex(), 2);
            EXPECT_TRUE(sliced->sliceOpen());
            sliced->refinementHeld = false;
        }
    }
    EXPECT_TRUE(held);
    EXPECT_FALSE(sliced->isRefining());
    EXPECT_EQ(sliced->sampleIndex(), refineSamples);
    // Samples 1 to 3 in slices of 64 of the 2000 strands: a frame without hair, then 32 slices.
    EXPECT_EQ(sliced->sliceCount(), uint64_t(3 * 32));
    EXPECT_EQ(frames, 1 + 3 * 33);
    EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
    saveScreenshot(run.image, QStringLiteral("refine_sliced_%1").arg(backend()));
    // Within the goldens' bound for GL.
    EXPECT_LT(imageRmse(run.image, wholeRun.image), 1.0);
}

TEST_P(LookdevRefineSlicesGl, SlicesGrowWhileFastAndShrinkWhileSlow) {
    OffscreenTarget window(imageSize, rhi(), 1);
    struct Case {
        double clockStepMs;
        int sizeAfter; // at the third slice of sample 1
    };
    // The first slice draws 2 intervals; each slice after a slice scales the next towards
    // 35 / step: grown by a quarter (and one at least), or halved.
    for (const Case& c : {Case{10.0, 4}, Case{35.0, 2}, Case{140.0, 1}}) {
        SCOPED_TRACE(c.clockStepMs);
        std::unique_ptr<LookdevRenderer> renderer = headRenderer(35.0, c.clockStepMs);
        renderLookdevFrame(*renderer, window, headCamera()); // sample 0, whole
        // Sample 1's first frame and three slices.
        for (int frame = 0; frame < 4; ++frame)
            renderLookdevFrame(*renderer, window, headCamera());
        EXPECT_EQ(renderer->sampleIndex(), 1);
        EXPECT_EQ(renderer->sliceSize(), c.sizeAfter);
    }
}

// Vulkan draws refine samples whole (Qt 6.4 cannot keep its depth between passes).
INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevRefineSlicesGl, ::testing::Values(std::string("OpenGL")),
                         backEndName);

} // namespace
} // namespace velloran::app
