// Refine samples drawn in slices over several frames, held and resumed, against the same
// samples drawn whole.
#include "lookdevFrameFixtures.h"

#include "app/lookdev/renderer/tests/LookdevRendererTestAccess.h"

#include "app/lookdev/sceneBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

constexpr int refineSamples = 4;
const QSize imageSize(256, 256);

// A clock that moves `stepMs` at every reading.
std::function<int64_t()> steppingClock(double stepMs) {
    auto now = std::make_shared<int64_t>(0);
    return [now, stepMs] { return *now += int64_t(stepMs * 1e6); };
}

// What the renderer's last hair slice cost, by the cost of each cut.
double lastSliceMs(LookdevRenderer& renderer, const std::function<double(size_t)>& cutMs) {
    LookdevRendererTestAccess access(renderer);
    double ms = 0.0;
    for (size_t k = access.lastSliceFrom(); k < access.lastSliceTo(); ++k)
        ms += cutMs(k);
    return ms;
}

// A frame clock that moves by what the renderer's last slice cost, read by the next frame, and
// by 1 ms at frames without a new slice; `charged` hears each slice's cost.
std::function<int64_t()> sliceCostClock(LookdevRenderer& renderer,
                                        std::function<double(size_t)> cutMs,
                                        std::function<void(double)> charged = nullptr) {
    auto now = std::make_shared<int64_t>(0);
    auto slices = std::make_shared<uint64_t>(0);
    return [&renderer, cutMs, charged, now, slices] {
        if (renderer.sliceCount() == *slices)
            return *now += int64_t(1e6);
        *slices = renderer.sliceCount();
        const double ms = lastSliceMs(renderer, cutMs);
        if (charged)
            charged(ms);
        return *now += int64_t(ms * 1e6);
    };
}

class LookdevRefineSlicesGl : public LookdevFrameTest {
protected:
    // The head with `strands` strands of hair; without any, its surfaces alone.
    std::unique_ptr<LookdevRenderer> headRenderer(double sliceMs, double clockStepMs,
                                                  uint64_t strands = 2000) {
        std::unique_ptr<LookdevRenderer> renderer = makeRasterRenderer();
        if (strands > 0)
            setHeadScene(*renderer, strands);
        else
            renderer->setSurfaces({headSurface(), eyeSurface()});
        LightingSetup lighting = lightingPreset("studio");
        lighting.refineSamples = refineSamples;
        renderer->setLighting(lighting);
        renderer->refineSliceMs = sliceMs;
        // The cuts these tests count their frames and intervals in.
        renderer->strandsPerHairCut = 32;
        renderer->frameClock = steppingClock(clockStepMs);
        return renderer;
    }
    // The last frame of the head's samples drawn whole, one a frame, far apart in time.
    LookdevFrameRun wholeSamples(OffscreenTarget& window, uint64_t strands = 2000) {
        std::unique_ptr<LookdevRenderer> whole = headRenderer(0.0, 1000.0, strands);
        LookdevFrameRun run;
        for (int frame = 0; frame < refineSamples + 2 && whole->isRefining(); ++frame)
            run = renderLookdevFrame(*whole, window, headCamera());
        EXPECT_FALSE(whole->isRefining());
        EXPECT_EQ(whole->sliceCount(), 0u);
        return run;
    }
    // A motion that ends: the first frame drawn whole, then the lines stand in for one frame.
    void moveOnce(LookdevRenderer& renderer, OffscreenTarget& window) {
        EXPECT_TRUE(renderLookdevFrame(renderer, window, headCamera()).rendered);
        renderer.linesWhileMoving = true;
        renderer.interacting = true;
        renderer.resetAccumulation();
        EXPECT_FALSE(renderLookdevFrame(renderer, window, headCamera()).rendered);
    }
    // The last of the frames until `renderer` converges.
    LookdevFrameRun convergedRun(LookdevRenderer& renderer, OffscreenTarget& window) {
        LookdevFrameRun run;
        for (int frame = 0; frame < 400 && renderer.isRefining(); ++frame)
            run = renderLookdevFrame(renderer, window, headCamera());
        EXPECT_FALSE(renderer.isRefining());
        return run;
    }
    // Frames until `renderer` converges, counting those the lines stand in for: they show none
    // of look-dev until the first sample is whole, and look-dev shows from then on.
    LookdevFrameRun convergeBehindLines(LookdevRenderer& renderer, OffscreenTarget& window,
                                        int& behindLines) {
        LookdevFrameRun run;
        for (int frame = 0; frame < 400 && renderer.isRefining(); ++frame) {
            run = renderLookdevFrame(renderer, window, headCamera());
            if (!run.rendered) {
                ++behindLines;
                EXPECT_TRUE(renderer.linesStoodIn()) << "frame " << frame;
                EXPECT_EQ(renderer.sampleIndex(), 0) << "frame " << frame;
            } else {
                EXPECT_FALSE(renderer.linesStoodIn()) << "frame " << frame;
                EXPECT_GE(renderer.sampleIndex(), 1) << "look-dev shows once a sample is whole";
            }
        }
        EXPECT_FALSE(renderer.isRefining());
        return run;
    }
    // The last frame of `renderer` converged after a motion, its first sample behind the lines.
    LookdevFrameRun convergedAfterAMotion(LookdevRenderer& renderer, OffscreenTarget& window) {
        moveOnce(renderer, window);
        renderer.interacting = false;
        renderer.resetInteraction();
        int behindLines = 0;
        return convergeBehindLines(renderer, window, behindLines);
    }
    // The last frame of the head's samples after a motion, every one drawn whole: the first of
    // them stochastic, as after the lines.
    LookdevFrameRun wholeSamplesAfterAMotion(OffscreenTarget& window) {
        std::unique_ptr<LookdevRenderer> whole = headRenderer(0.0, 1000.0);
        moveOnce(*whole, window);
        whole->interacting = false;
        whole->resetInteraction();
        LookdevFrameRun run;
        for (int frame = 0; frame < refineSamples + 2 && whole->isRefining(); ++frame)
            run = renderLookdevFrame(*whole, window, headCamera());
        EXPECT_FALSE(whole->isRefining());
        EXPECT_EQ(whole->sliceCount(), 0u);
        return run;
    }
};

TEST_P(LookdevRefineSlicesGl, AHeldAndResumedRefinementConvergesToTheWholeSamplesImage) {
    OffscreenTarget window(imageSize, rhi(), 1);
    CapturedMessages messages;
    // Frames far apart: no slice is timed, so each keeps its first size.
    const LookdevFrameRun wholeRun = wholeSamples(window);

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

// A refinement's samples draw the same hair from the same view: where a few cut intervals cost
// far more than the rest (strands near the camera), the samples after the first that met them
// end their slices before them instead of growing into them over the cheap ones.
TEST_P(LookdevRefineSlicesGl, IntervalsASampleFoundCostlyEndTheLaterSamplesSlicesBeforeThem) {
    OffscreenTarget window(imageSize, rhi(), 1);
    CapturedMessages messages;
    std::unique_ptr<LookdevRenderer> sliced = headRenderer(35.0, 1000.0);
    LookdevRendererTestAccess access(*sliced);
    constexpr size_t costlyFrom = 30, costlyTo = 38;
    struct Slice {
        int sample;
        double ms;
    };
    std::vector<Slice> slices;
    sliced->frameClock = sliceCostClock(
        *sliced, [](size_t k) { return k >= costlyFrom && k < costlyTo ? 20.0 : 0.25; },
        [&](double ms) {
            slices.push_back({sliced->sampleIndex(), ms});
        });
    for (int frame = 0; frame < 1000 && sliced->isRefining(); ++frame)
        ASSERT_TRUE(renderLookdevFrame(*sliced, window, headCamera()).rendered);
    ASSERT_FALSE(sliced->isRefining());
    ASSERT_GT(access.resources().hairCuts.size(), costlyTo + 1) << "the fixture's cuts";

    double firstMeeting = 0.0, later = 0.0;
    for (const Slice& slice : slices)
        (slice.sample <= 1 ? firstMeeting : later) =
            std::max(slice.sample <= 1 ? firstMeeting : later, slice.ms);
    EXPECT_GT(firstMeeting, 60.0) << "the first sample meets the costly intervals unwarned";
    // Each measured as a share of its slice's time: at most two costly ones come together.
    EXPECT_LE(later, 40.5);
    EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
}

// Another view's cut costs are not known: its first slice is planned at twice the last view's
// mean cost. The size grown over the last view's cheap cuts drew it over the target.
TEST_P(LookdevRefineSlicesGl, AnotherViewsFirstSliceIsPlannedByTheLastViewsMeanCost) {
    OffscreenTarget window(imageSize, rhi(), 1);
    CapturedMessages messages;
    constexpr double sliceMs = 35.0;
    std::unique_ptr<LookdevRenderer> sliced = headRenderer(sliceMs, 1000.0);
    sliced->strandsPerHairCut = 8;
    LookdevRendererTestAccess access(*sliced);
    // The first half of the cuts cost six times the second, in either view.
    const std::function<double(size_t)> cutMs = [&](size_t cut) {
        return 2 * cut < access.resources().hairCuts.size() ? 0.6 : 0.1;
    };
    sliced->frameClock = sliceCostClock(*sliced, cutMs);
    for (int frame = 0; frame < 1000 && sliced->isRefining(); ++frame)
        ASSERT_TRUE(renderLookdevFrame(*sliced, window, headCamera()).rendered);
    ASSERT_FALSE(sliced->isRefining());
    const int grownSize = sliced->sliceSize();
    ASSERT_GT(double(grownSize) * 0.6, sliceMs) << "the last slices grew over the cheap cuts";

    OrbitCamera turned = headCamera();
    turned.yaw += 40.0f;
    sliced->resetAccumulation();
    const uint64_t slicesBefore = sliced->sliceCount();
    for (int frame = 0; frame < 100 && sliced->sliceCount() == slicesBefore; ++frame)
        ASSERT_TRUE(renderLookdevFrame(*sliced, window, turned).rendered);
    ASSERT_GT(sliced->sliceCount(), slicesBefore);
    EXPECT_EQ(access.lastSliceFrom(), 0u);
    EXPECT_LE(lastSliceMs(*sliced, cutMs), sliceMs)
        << "cuts " << access.lastSliceTo() << ", grown to " << grownSize;
    EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
}

// After the host's lines stood in for a motion, they stay on show while the first sample is
// drawn in slices behind them; its image then replaces them, and the samples converge alike.
TEST_P(LookdevRefineSlicesGl, AfterTheLinesStoodInTheFirstSampleIsSlicedBehindThem) {
    OffscreenTarget window(imageSize, rhi(), 1);
    CapturedMessages messages;
    const LookdevFrameRun wholeRun = wholeSamplesAfterAMotion(window);

    std::unique_ptr<LookdevRenderer> sliced = headRenderer(35.0, 1000.0);
    moveOnce(*sliced, window);
    EXPECT_TRUE(sliced->linesStoodIn());
    EXPECT_FALSE(sliced->isRefining()) << "nothing goes on behind the lines while moving";
    EXPECT_FALSE(renderLookdevFrame(*sliced, window, headCamera()).rendered);
    EXPECT_EQ(sliced->sliceCount(), 0u);

    sliced->interacting = false;
    sliced->resetInteraction();
    ASSERT_TRUE(sliced->isRefining());
    int behindLines = 0;
    const LookdevFrameRun run = convergeBehindLines(*sliced, window, behindLines);
    // The first sample: a frame without hair and 31 slices behind the lines, the last slice's
    // frame showing it; then samples 1 to 3 as ever.
    EXPECT_EQ(behindLines, 32);
    EXPECT_EQ(sliced->sliceCount(), uint64_t(4 * 32));
    EXPECT_EQ(sliced->sampleIndex(), refineSamples);
    EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
    saveScreenshot(run.image, QStringLiteral("refine_after_lines_%1").arg(backend()));
    EXPECT_LT(imageRmse(run.image, wholeRun.image), 1.0);
}

// Where the lines stand in for motions, they stand in for the first frame with hair too: its
// light maps are drawn behind them a slice of strands a frame, then its first sample in slices.
// The maps come out as those drawn whole: the samples converge to the very image of the same
// samples after a motion, whose maps the first frame drew whole.
TEST_P(LookdevRefineSlicesGl, TheFirstFrameWithHairLeavesTheLinesOnShowUntilItsFirstSampleIsWhole) {
    OffscreenTarget window(imageSize, rhi(), 1);
    CapturedMessages messages;
    std::unique_ptr<LookdevRenderer> moved = headRenderer(35.0, 1000.0);
    moveOnce(*moved, window);
    moved->interacting = false;
    moved->resetInteraction();
    int movedBehindLines = 0;
    const LookdevFrameRun movedRun = convergeBehindLines(*moved, window, movedBehindLines);

    std::unique_ptr<LookdevRenderer> first = headRenderer(35.0, 1000.0);
    first->linesWhileMoving = true;
    EXPECT_FALSE(renderLookdevFrame(*first, window, headCamera()).rendered);
    EXPECT_TRUE(first->linesStoodIn());
    EXPECT_TRUE(first->lightMapsBehind());
    EXPECT_TRUE(first->isRefining()) << "the host keeps drawing frames";
    std::vector<int> mapFrameDraws;
    while (first->lightMapsBehind() && mapFrameDraws.size() < 1000) {
        EXPECT_FALSE(renderLookdevFrame(*first, window, headCamera()).rendered);
        EXPECT_TRUE(first->linesStoodIn());
        mapFrameDraws.push_back(first->drawCalls());
    }
    // The studio's three lights cast shadows and its sky's ambient occlusion has a map: a frame
    // for each light's shadow map (the head's two surfaces), then four maps of two passes, each
    // in 32 slices of 64 of the 2000 strands, one draw a slice.
    std::vector<int> expectedDraws(3, 2);
    expectedDraws.resize(3 + 4 * 2 * 32, 1);
    EXPECT_EQ(mapFrameDraws, expectedDraws);
    EXPECT_EQ(first->sliceCount(), 0u);

    int behindLines = 0;
    const LookdevFrameRun run = convergeBehindLines(*first, window, behindLines);
    EXPECT_EQ(behindLines, 32);
    EXPECT_EQ(movedBehindLines, 32);
    EXPECT_EQ(first->sliceCount(), uint64_t(4 * 32));
    EXPECT_EQ(first->sampleIndex(), refineSamples);
    EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
    saveScreenshot(run.image, QStringLiteral("refine_first_behind_lines_%1").arg(backend()));
    EXPECT_EQ(run.image, movedRun.image);
}

// Each pass of the light maps learns its own slice size. Here a cut of the layers costs three
// of the depth: the layers' slices stay near the target, where one size for both passes drew
// the layers' first slice at the depth's size, three times the target.
TEST_P(LookdevRefineSlicesGl, TheLightMapsPassesEachKeepTheirSlicesNearTheTarget) {
    OffscreenTarget window(imageSize, rhi(), 1);
    constexpr double sliceMs = 35.0;
    constexpr double cutMs[2] = {1.0, 3.0}; // a cut's cost in the depth and in the layers
    std::unique_ptr<LookdevRenderer> first = headRenderer(sliceMs, 1000.0);
    auto now = std::make_shared<int64_t>(0);
    first->frameClock = [now] { return *now; };
    first->linesWhileMoving = true;
    EXPECT_FALSE(renderLookdevFrame(*first, window, headCamera()).rendered);
    ASSERT_TRUE(first->lightMapsBehind());
    LookdevRendererTestAccess access(*first);
    const size_t lastCut = access.resources().hairCuts.size() - 1;
    ASSERT_GT(lastCut, 40u) << "passes long enough for their sizes to grow";
    double mostMs[2] = {0.0, 0.0};
    int slices = 0;
    // As the viewport draws them behind its lines: the next slice, or a frame that begins one.
    while (first->lightMapsBehind() && slices < 1000) {
        const size_t map = access.nextLightMap();
        const int pass = access.mapSlicePass();
        const size_t cut = access.mapSliceCut();
        bool continued = false;
        window.render(
            [&](QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget*) {
                continued = first->continueRefinement(rhi, commands);
            },
            false);
        if (!continued) {
            EXPECT_FALSE(renderLookdevFrame(*first, window, headCamera()).rendered);
        }
        const bool samePass = access.nextLightMap() == map && access.mapSlicePass() == pass;
        const size_t drawn = (samePass ? access.mapSliceCut() : lastCut) - cut;
        // The next frame's clock reads this slice's cost.
        const double ms = double(drawn) * cutMs[pass];
        *now += int64_t(ms * 1e6);
        mostMs[pass] = std::max(mostMs[pass], ms);
        ++slices;
    }
    EXPECT_FALSE(first->lightMapsBehind());
    // A slice grows by a quarter at most, and by one cut at least.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_LE(mostMs[pass], 1.25 * sliceMs + cutMs[pass]) << "pass " << pass;
        EXPECT_GE(mostMs[pass], 0.7 * sliceMs) << "pass " << pass << " grew to the target";
    }
}

// A picture taller than a band shades its background and surfaces a band a frame before the
// hair's slices, and converges to the image of samples drawn whole.
TEST_P(LookdevRefineSlicesGl, APictureOfTwoBandsIsShadedABandAFrameAndConvergesAlike) {
    const QSize bandedSize(1024, 320);
    ASSERT_EQ(sceneBandRows(bandedSize.width(), bandedSize.height()), 256) << "two bands";
    OffscreenTarget window(bandedSize, rhi(), 1);
    CapturedMessages messages;
    const LookdevFrameRun wholeRun = wholeSamples(window);

    std::unique_ptr<LookdevRenderer> sliced = headRenderer(35.0, 1000.0);
    LookdevFrameRun run;
    int frames = 0;
    while (sliced->isRefining() && frames < 400) {
        run = renderLookdevFrame(*sliced, window, headCamera());
        ASSERT_TRUE(run.rendered) << "frame " << frames;
        ++frames;
        if (sliced->sampleIndex() == 1 && sliced->sliceOpen() && sliced->sliceCount() == 0) {
            // The second band's frame draws no hair and keeps the mean on show.
            const LookdevFrameRun band = renderLookdevFrame(*sliced, window, headCamera());
            ++frames;
            EXPECT_EQ(sliced->sliceCount(), 0u);
            EXPECT_EQ(band.image, run.image);
        }
    }
    EXPECT_FALSE(sliced->isRefining());
    // Samples 1 to 3: a frame with the first band, one with the second, then 32 hair slices.
    EXPECT_EQ(sliced->sliceCount(), uint64_t(3 * 32));
    EXPECT_EQ(frames, 1 + 3 * 34);
    EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
    saveScreenshot(run.image, QStringLiteral("refine_banded_%1").arg(backend()));
    EXPECT_LT(imageRmse(run.image, wholeRun.image), 1.0);
}

// Without hair (cards drawn as surfaces, a bare scalp) a refine sample is its bands alone, a
// band a frame, and converges to the image of samples drawn whole.
TEST_P(LookdevRefineSlicesGl, ASceneWithoutHairIsShadedABandAFrameAndConvergesAlike) {
    const QSize bandedSize(1024, 320);
    ASSERT_EQ(sceneBandRows(bandedSize.width(), bandedSize.height()), 256) << "two bands";
    OffscreenTarget window(bandedSize, rhi(), 1);
    CapturedMessages messages;
    const LookdevFrameRun wholeRun = wholeSamples(window, 0);

    std::unique_ptr<LookdevRenderer> sliced = headRenderer(35.0, 1000.0, 0);
    LookdevFrameRun run;
    int frames = 0;
    int openFrames = 0;
    while (sliced->isRefining() && frames < 400) {
        const int sample = sliced->sampleIndex();
        const LookdevFrameRun last = run;
        run = renderLookdevFrame(*sliced, window, headCamera());
        ASSERT_TRUE(run.rendered) << "frame " << frames;
        ++frames;
        if (sliced->sliceOpen()) {
            // The first band's frame keeps the last mean on show.
            ++openFrames;
            EXPECT_EQ(sliced->sampleIndex(), sample);
            EXPECT_EQ(run.image, last.image) << "frame " << frames;
        }
    }
    EXPECT_FALSE(sliced->isRefining());
    EXPECT_EQ(sliced->sampleIndex(), refineSamples);
    EXPECT_EQ(sliced->sliceCount(), 0u) << "no hair to slice";
    // Sample 0 whole, then samples 1 to 3 in a frame for each band.
    EXPECT_EQ(openFrames, 3);
    EXPECT_EQ(frames, 1 + 3 * 2);
    EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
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

// A clock the test moves by hand.
struct ManualClock {
    std::shared_ptr<int64_t> now = std::make_shared<int64_t>(0);
    std::function<int64_t()> reader() const {
        return [now = now] { return *now; };
    }
    void advanceMs(double ms) const { *now += int64_t(ms * 1e6); }
};

// The head's hair moved down by `drop`, as a drag of a deformer would move it.
std::shared_ptr<const StrandSet> droppedHeadHair(uint64_t strands, float drop) {
    auto set = std::make_shared<StrandSet>(*headHair(strands));
    for (Vec3f& point : set->mutablePoints())
        point.y -= drop;
    set->invalidateCaches();
    return set;
}

TEST_P(LookdevRefineSlicesGl, HairChangesInARowKeepTheLightMapsUntilTheyPauseThenConvergeAlike) {
    OffscreenTarget window(imageSize, rhi(), 1);
    CapturedMessages messages;
    const ManualClock clock;
    const auto frameAfter = [&](LookdevRenderer& renderer, double ms) {
        clock.advanceMs(ms);
        const LookdevFrameRun run = renderLookdevFrame(renderer, window, headCamera());
        EXPECT_TRUE(run.rendered);
        return run;
    };
    const auto converge = [&](LookdevRenderer& renderer) {
        LookdevFrameRun run;
        for (int frame = 0; frame < 400 && renderer.isRefining(); ++frame)
            run = frameAfter(renderer, 1000.0);
        EXPECT_FALSE(renderer.isRefining());
        return run;
    };

    std::unique_ptr<LookdevRenderer> dragged = headRenderer(35.0, 1000.0);
    dragged->frameClock = clock.reader();
    frameAfter(*dragged, 1000.0);
    const int wholeDraws = dragged->drawCalls();
    frameAfter(*dragged, 1000.0);
    ASSERT_GE(dragged->sampleIndex(), 1);

    // Two changes 100 ms apart: both frames draw the new hair over the maps of the first.
    int keptDraws = 0;
    for (int step = 1; step <= 2; ++step) {
        SCOPED_TRACE(step);
        dragged->setHair(droppedHeadHair(2000, 0.05f * float(step)), nullptr, uint64_t(1 + step),
                         HairChange());
        EXPECT_TRUE(dragged->lightMapsBehind());
        EXPECT_TRUE(dragged->isRefining());
        frameAfter(*dragged, 100.0);
        EXPECT_TRUE(dragged->lightMapsBehind());
        EXPECT_EQ(dragged->sampleIndex(), 1);
        keptDraws = dragged->drawCalls();
        EXPECT_LT(keptDraws, wholeDraws);
    }
    // Held refinement (a button still down) keeps them past the quiet time.
    dragged->refinementHeld = true;
    frameAfter(*dragged, 2 * LookdevRenderer::lightMapQuietMs);
    EXPECT_TRUE(dragged->lightMapsBehind());
    dragged->refinementHeld = false;
    // So does a camera that moves on (the viewport restarts the samples for it).
    dragged->resetAccumulation();
    frameAfter(*dragged, 10.0);
    EXPECT_TRUE(dragged->lightMapsBehind());
    EXPECT_EQ(dragged->drawCalls(), keptDraws);
    // Then frames draw the maps for the last hair, one a frame (its two passes), showing the
    // last image meanwhile; the samples start again from 0.
    frameAfter(*dragged, 10.0);
    EXPECT_EQ(dragged->drawCalls(), 2);
    // A change between them is drawn over the maps as they are, and the maps begin again.
    dragged->setHair(droppedHeadHair(2000, 0.15f), nullptr, 4, HairChange());
    frameAfter(*dragged, 10.0);
    EXPECT_EQ(dragged->drawCalls(), keptDraws);
    EXPECT_TRUE(dragged->lightMapsBehind());
    LookdevFrameRun shown = frameAfter(*dragged, LookdevRenderer::lightMapQuietMs);
    int mapFrames = 1;
    EXPECT_EQ(dragged->drawCalls(), 2);
    while (dragged->lightMapsBehind() && mapFrames < 10) {
        const LookdevFrameRun next = frameAfter(*dragged, 10.0);
        EXPECT_EQ(next.image, shown.image) << "map frame " << mapFrames;
        EXPECT_EQ(dragged->drawCalls(), 2) << "map frame " << mapFrames;
        shown = next;
        ++mapFrames;
    }
    EXPECT_FALSE(dragged->lightMapsBehind());
    // The studio's three lights cast shadows, and its sky's ambient occlusion has a map.
    EXPECT_EQ(mapFrames, 4);
    EXPECT_EQ(dragged->sampleIndex(), 0);
    // The next frame draws the camera's map again with the rest.
    frameAfter(*dragged, 10.0);
    EXPECT_EQ(dragged->sampleIndex(), 1);
    EXPECT_EQ(dragged->drawCalls(), keptDraws + 2);
    const LookdevFrameRun draggedRun = converge(*dragged);

    std::unique_ptr<LookdevRenderer> direct = headRenderer(35.0, 1000.0);
    direct->frameClock = clock.reader();
    direct->setHair(droppedHeadHair(2000, 0.15f), nullptr, 4, HairChange());
    const LookdevFrameRun directRun = converge(*direct);
    EXPECT_FALSE(direct->lightMapsBehind());
    // Another groom's hair gets maps of its own at once.
    dragged->forgetHair();
    dragged->setHair(headHair(500), nullptr, 1, HairChange());
    EXPECT_FALSE(dragged->lightMapsBehind());
    EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
    // Within the goldens' bound for GL; the first hair's maps would leave its shadow behind.
    EXPECT_LT(imageRmse(draggedRun.image, directRun.image), 1.0);
}

// Where the lines stand in for a drag, its hair goes up at the first frame after it; that
// frame draws none of the light maps due behind the lines, and the next draws the first of
// them. The samples converge as those of a renderer the hair came to before a motion.
TEST_P(LookdevRefineSlicesGl, TheFrameThatUploadsADragsHairLeavesTheMapsToTheNext) {
    OffscreenTarget window(imageSize, rhi(), 1);
    CapturedMessages messages;
    const ManualClock clock;
    const auto frameAfter = [&](LookdevRenderer& renderer, double ms) {
        clock.advanceMs(ms);
        return renderLookdevFrame(renderer, window, headCamera());
    };
    const auto converge = [&](LookdevRenderer& renderer) {
        LookdevFrameRun run;
        for (int frame = 0; frame < 1000 && renderer.isRefining(); ++frame)
            run = frameAfter(renderer, 10.0);
        EXPECT_FALSE(renderer.isRefining());
        return run;
    };
    std::unique_ptr<LookdevRenderer> direct = headRenderer(35.0, 1000.0);
    direct->setHair(droppedHeadHair(2000, 0.1f), nullptr, 2, HairChange());
    const LookdevFrameRun directRun = convergedAfterAMotion(*direct, window);

    std::unique_ptr<LookdevRenderer> dragged = headRenderer(35.0, 1000.0);
    dragged->frameClock = clock.reader();
    converge(*dragged);
    dragged->linesWhileMoving = true;
    dragged->interacting = true;
    dragged->setHair(droppedHeadHair(2000, 0.1f), nullptr, 2, HairChange());
    const uint64_t uploadsBefore = dragged->uploadCount();
    EXPECT_FALSE(frameAfter(*dragged, 10.0).rendered);
    EXPECT_EQ(dragged->uploadCount(), uploadsBefore) << "the lines stand in for the drag";

    dragged->interacting = false;
    dragged->resetInteraction();
    EXPECT_FALSE(frameAfter(*dragged, 2 * LookdevRenderer::lightMapQuietMs).rendered);
    EXPECT_EQ(dragged->uploadCount(), uploadsBefore + 1);
    EXPECT_TRUE(dragged->lightMapsBehind());
    EXPECT_EQ(dragged->drawCalls(), 0);
    EXPECT_FALSE(dragged->waitedBehindLines()) << "the maps are due";
    EXPECT_TRUE(dragged->linesStoodIn());
    EXPECT_TRUE(dragged->isRefining());

    EXPECT_FALSE(frameAfter(*dragged, 10.0).rendered);
    EXPECT_EQ(dragged->uploadCount(), uploadsBefore + 1);
    EXPECT_GT(dragged->drawCalls(), 0) << "the first map's first slice";
    EXPECT_TRUE(dragged->linesStoodIn());
    EXPECT_EQ(converge(*dragged).image, directRun.image);
    EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
}

// Hair the host lets the lines stand in for (an edit of the groom outside a motion) is left to
// them: the kept light maps are drawn again behind them once the hair pauses, then the first
// sample, and the samples come out as those of a renderer the hair came to first. Without the
// host's word, or without refine samples to replace the lines, the change draws look-dev at
// once, as before.
TEST_P(LookdevRefineSlicesGl, HairTheLinesMayStandInForIsDrawnBehindThemAndConvergesAlike) {
    OffscreenTarget window(imageSize, rhi(), 1);
    CapturedMessages messages;
    const ManualClock clock;
    const auto frameAfter = [&](LookdevRenderer& renderer, double ms) {
        clock.advanceMs(ms);
        return renderLookdevFrame(renderer, window, headCamera());
    };
    const auto converge = [&](LookdevRenderer& renderer) {
        LookdevFrameRun run;
        for (int frame = 0; frame < 1000 && renderer.isRefining(); ++frame)
            run = frameAfter(renderer, 10.0);
        EXPECT_FALSE(renderer.isRefining());
        return run;
    };
    const auto renderer = [&] {
        std::unique_ptr<LookdevRenderer> made = headRenderer(35.0, 1000.0);
        made->frameClock = clock.reader();
        made->linesWhileMoving = true;
        return made;
    };
    std::unique_ptr<LookdevRenderer> direct = renderer();
    direct->setHair(droppedHeadHair(2000, 0.1f), nullptr, 2, HairChange());
    const LookdevFrameRun directRun = converge(*direct);

    struct Case {
        bool standIn;
        int32_t quality;
        bool lines;
    };
    for (const Case& c : {Case{false, 1, false}, Case{true, 0, false}, Case{true, 1, true}}) {
        SCOPED_TRACE(testing::Message() << c.standIn << " at quality " << c.quality);
        std::unique_ptr<LookdevRenderer> edited = renderer();
        LightingSetup lighting = lightingPreset("studio");
        lighting.refineSamples = refineSamples;
        lighting.quality = c.quality;
        edited->setLighting(lighting);
        converge(*edited);
        HairChange change;
        change.linesMayStandIn = c.standIn;
        edited->setHair(droppedHeadHair(2000, 0.1f), nullptr, 2, change);
        LookdevFrameRun run = frameAfter(*edited, 10.0);
        EXPECT_EQ(run.rendered, !c.lines);
        if (!c.lines)
            continue;
        int behindLines = 0;
        while (!run.rendered && behindLines < 1000) {
            EXPECT_TRUE(edited->linesStoodIn()) << "frame " << behindLines;
            EXPECT_EQ(edited->sampleIndex(), 0) << "frame " << behindLines;
            EXPECT_TRUE(edited->isRefining()) << "frame " << behindLines;
            ++behindLines;
            run = frameAfter(*edited, 10.0);
        }
        // The quiet time, four maps of two passes in 32 slices each, and the sample's slices.
        EXPECT_GT(behindLines, 4 * 2 * 32 + 1);
        EXPECT_GE(edited->sampleIndex(), 1);
        EXPECT_EQ(converge(*edited).image, directRun.image);
    }
    EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
}

TEST_P(LookdevRefineSlicesGl, TheSameLookGivenAgainKeepsTheSamplesAndAnotherStartsThemAgain) {
    OffscreenTarget window(imageSize, rhi(), 1);
    std::unique_ptr<LookdevRenderer> renderer = headRenderer(35.0, 1000.0);
    for (int frame = 0; frame < 40 && renderer->sampleIndex() < 2; ++frame)
        renderLookdevFrame(*renderer, window, headCamera());
    ASSERT_EQ(renderer->sampleIndex(), 2);
    const LightingSetup lighting = renderer->lighting();
    const HairMaterial material = renderer->hairMaterial();
    renderer->setLighting(lighting);
    renderer->setHairMaterial(material);
    EXPECT_EQ(renderer->sampleIndex(), 2);
    EXPECT_FALSE(renderer->changed());

    LightingSetup brighter = lighting;
    brighter.lights.front().intensity *= 2.0f;
    renderer->setLighting(brighter);
    EXPECT_EQ(renderer->sampleIndex(), 0);
    renderLookdevFrame(*renderer, window, headCamera());
    ASSERT_EQ(renderer->sampleIndex(), 1);
    HairMaterial wider = material;
    wider.widthScale *= 2.0f;
    renderer->setHairMaterial(wider);
    EXPECT_EQ(renderer->sampleIndex(), 0);
}

// Where the lines stand in for motions, a Look edit keeps the converged picture on show while
// the new look's light maps and first sample are drawn behind it in slices; that sample's image
// replaces it, and the samples converge to those of the look drawn afresh after a motion (whose
// first sample is stochastic too).
TEST_P(LookdevRefineSlicesGl, ALookEditKeepsThePictureOnShowUntilItsFirstSampleIsWhole) {
    OffscreenTarget window(imageSize, rhi(), 1);
    CapturedMessages messages;
    struct Case {
        const char* name;
        std::function<void(LookdevRenderer&)> edit;
        bool mapsDrawnAgain;
    };
    const auto turnKey = [](LookdevRenderer& r) {
        LightingSetup turned = r.lighting();
        turned.lights.front().direction = normalized(Vec3f{1.0f, 1.0f, 0.0f});
        r.setLighting(turned);
    };
    const auto brightenKey = [](LookdevRenderer& r) {
        LightingSetup brighter = r.lighting();
        brighter.lights.front().intensity *= 2.0f;
        r.setLighting(brighter);
    };
    for (const Case& c :
         {Case{"a light turned", turnKey, true}, Case{"a brighter light", brightenKey, false}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LookdevRenderer> fresh = headRenderer(35.0, 1000.0);
        c.edit(*fresh);
        const LookdevFrameRun expected = convergedAfterAMotion(*fresh, window);

        std::unique_ptr<LookdevRenderer> held = headRenderer(35.0, 1000.0);
        const QImage before = convergedRun(*held, window).image;
        held->linesWhileMoving = true;
        c.edit(*held);
        int heldFrames = 0;
        LookdevFrameRun run = renderLookdevFrame(*held, window, headCamera());
        while (held->pictureHeld() && heldFrames < 1000) {
            ASSERT_TRUE(run.rendered) << "held frame " << heldFrames;
            ASSERT_EQ(run.image, before) << "held frame " << heldFrames;
            EXPECT_FALSE(held->linesStoodIn());
            EXPECT_EQ(held->sampleIndex(), 0);
            ++heldFrames;
            run = renderLookdevFrame(*held, window, headCamera());
        }
        // The hold's own frame; where the edit casts other shadows one that clears the maps,
        // then the surfaces' three shadow maps, one a frame, and the four light maps' two passes
        // in 32 slices each; then, as behind the lines, the first sample's frame without hair
        // and 31 of its 32 slices.
        EXPECT_EQ(heldFrames, 1 + (c.mapsDrawnAgain ? 1 + 3 + 4 * 2 * 32 : 0) + 32);
        EXPECT_TRUE(run.rendered);
        EXPECT_EQ(held->sampleIndex(), 1) << "the first sample's image replaced the picture";
        EXPECT_NE(run.image, before);
        const LookdevFrameRun converged = convergedRun(*held, window);
        EXPECT_LT(imageRmse(converged.image, expected.image), 0.01);
    }
    EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
}

// Edits in a row, as a drag gives them, of the lighting or of the hair's material, keep the same
// picture on show and start the new look's first sample again behind it; another change lets it
// go; without the lines standing in (a GPU), the next frame draws the edit.
TEST_P(LookdevRefineSlicesGl, LookEditsInARowKeepThePictureAndWithoutTheLinesTheFrameDrawsThem) {
    OffscreenTarget window(imageSize, rhi(), 1);
    std::unique_ptr<LookdevRenderer> held = headRenderer(35.0, 1000.0);
    const QImage before = convergedRun(*held, window).image;
    held->linesWhileMoving = true;
    LightingSetup lighting = held->lighting();
    HairMaterial material = held->hairMaterial();
    for (int step = 0; step < 4; ++step) {
        if (step % 2 == 0) {
            lighting.lights.front().intensity *= 1.25f;
            held->setLighting(lighting);
        } else {
            material.widthScale *= 1.25f;
            held->setHairMaterial(material);
        }
        for (int frame = 0; frame < 5; ++frame) {
            const LookdevFrameRun run = renderLookdevFrame(*held, window, headCamera());
            EXPECT_TRUE(held->pictureHeld()) << "step " << step << ", frame " << frame;
            EXPECT_EQ(run.image, before) << "step " << step << ", frame " << frame;
        }
    }
    const LookdevFrameRun run = convergedRun(*held, window);
    EXPECT_FALSE(held->pictureHeld());
    std::unique_ptr<LookdevRenderer> fresh = headRenderer(35.0, 1000.0);
    fresh->setLighting(lighting);
    fresh->setHairMaterial(material);
    EXPECT_LT(imageRmse(run.image, convergedAfterAMotion(*fresh, window).image), 0.01);

    // Another change, the camera's as its drag gives it, lets the picture go: a light turned and
    // then the view moved draw the new look whole, its maps with it.
    LightingSetup turned = lighting;
    turned.lights.front().direction = normalized(Vec3f{1.0f, 1.0f, 0.0f});
    held->setLighting(turned);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(renderLookdevFrame(*held, window, headCamera()).image, run.image);
    ASSERT_TRUE(held->pictureHeld());
    held->resetAccumulation();
    renderLookdevFrame(*held, window, headCamera());
    EXPECT_FALSE(held->pictureHeld());
    EXPECT_EQ(held->sampleIndex(), 1) << "the whole first sample over maps drawn whole";
    const LookdevFrameRun turnedRun = convergedRun(*held, window);
    std::unique_ptr<LookdevRenderer> direct = headRenderer(35.0, 1000.0);
    direct->setLighting(turned);
    direct->setHairMaterial(material);
    EXPECT_LT(imageRmse(turnedRun.image, convergedRun(*direct, window).image), 0.01);

    // A Look edit with another change before the same frame is drawn whole: the picture on show
    // is not of the view the other change (the camera's here) makes.
    held->resetAccumulation();
    turned.lights.front().intensity *= 1.5f;
    held->setLighting(turned);
    renderLookdevFrame(*held, window, headCamera());
    EXPECT_FALSE(held->pictureHeld());
    EXPECT_EQ(held->sampleIndex(), 1);
    convergedRun(*held, window);

    held->linesWhileMoving = false;
    lighting = turned;
    lighting.lights.front().intensity *= 0.5f;
    held->setLighting(lighting);
    renderLookdevFrame(*held, window, headCamera());
    EXPECT_FALSE(held->pictureHeld());
    EXPECT_EQ(held->sampleIndex(), 1) << "the whole first sample in one frame";
}

// Vulkan draws refine samples whole (Qt 6.4 cannot keep its depth between passes).
INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevRefineSlicesGl, ::testing::Values(std::string("OpenGL")),
                         backEndName);

// Exposure and the tone curve apply as the picture is shown: changed, the converged picture is
// toned again, no sample drawn, and it is the picture that look would have converged to.
TEST_P(LookdevRefineSlicesGl, ANewExposureOrToneCurveTonesThePictureAgainAndKeepsItsSamples) {
    OffscreenTarget window(imageSize, rhi(), 1);
    std::unique_ptr<LookdevRenderer> toned = headRenderer(35.0, 1000.0);
    const LightingSetup studio = toned->lighting();
    convergedRun(*toned, window);
    struct Case {
        const char* name;
        std::function<void(LightingSetup&)> change;
    };
    for (const Case& c : {Case{"exposure", [](LightingSetup& l) { l.exposure += 1.5f; }},
                          Case{"tone curve and exposure", [](LightingSetup& l) {
                                   l.exposure -= 0.5f;
                                   l.toneMap = 2;
                               }}}) {
        SCOPED_TRACE(c.name);
        LightingSetup changed = studio;
        c.change(changed);
        std::unique_ptr<LookdevRenderer> direct = headRenderer(35.0, 1000.0);
        direct->setLighting(changed);
        const LookdevFrameRun expected = convergedRun(*direct, window);

        toned->setLighting(changed);
        EXPECT_EQ(toned->sampleIndex(), refineSamples);
        EXPECT_FALSE(toned->changed());
        const LookdevFrameRun run = renderLookdevFrame(*toned, window, headCamera());
        EXPECT_TRUE(run.rendered);
        EXPECT_EQ(toned->drawCalls(), 0) << "nothing drawn again";
        EXPECT_EQ(toned->sampleIndex(), refineSamples);
        EXPECT_FALSE(toned->isRefining());
        EXPECT_LT(imageRmse(run.image, expected.image), 0.01);
    }
}

// The lights' colours and intensities shade the hair but cast the same shadows: changed, the
// samples start again over the maps drawn, and converge to the picture drawn afresh.
TEST_P(LookdevRefineSlicesGl, ALightsColourOrIntensityKeepsTheMapsAndConvergesAlike) {
    OffscreenTarget window(imageSize, rhi(), 1);
    std::unique_ptr<LookdevRenderer> kept = headRenderer(35.0, 1000.0);
    LookdevRendererTestAccess access(*kept);
    LightingSetup warmer = kept->lighting();
    convergedRun(*kept, window);
    warmer.lights.front().intensity *= 1.5f;
    warmer.lights.front().color = {1.0f, 0.7f, 0.4f};
    warmer.backgroundIntensity = 2.0f;
    kept->setLighting(warmer);
    EXPECT_FALSE(access.shadowsDirty());
    EXPECT_EQ(kept->sampleIndex(), 0);
    const LookdevFrameRun run = convergedRun(*kept, window);

    std::unique_ptr<LookdevRenderer> direct = headRenderer(35.0, 1000.0);
    direct->setLighting(warmer);
    EXPECT_LT(imageRmse(run.image, convergedRun(*direct, window).image), 0.01);

    // A light turned elsewhere casts other shadows.
    LightingSetup turned = warmer;
    turned.lights.front().direction = normalized(Vec3f{1.0f, 1.0f, 0.0f});
    kept->setLighting(turned);
    EXPECT_TRUE(access.shadowsDirty());
}

} // namespace
} // namespace velloran::app
