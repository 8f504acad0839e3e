// The viewport's frames: back ends, timings, the repaint loop and what a frame shows.
#include "app/document/GroomDocument.h"
#include "app/lookdev/LookSettings.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/renderer/tests/LookdevRendererTestAccess.h"
#include "app/render/tests/renderFixtures.h"
#include "app/viewport/StrandDraw.h"
#include "app/viewport/albedoMapMean.h"
#include "app/viewport/rhiApiFromEnvironment.h"
#include "app/viewport/shaderWarmupStamp.h"
#include "display/DisplayBuilder.h"
#include "display/DisplayInputs.h"
#include "display/DisplaySettings.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"
#include "testing/TestFolder.h"
#include "viewportFixtures.h"
#include "viewportWidgetFixtures.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace velloran::app {
namespace {

using viewporttest::SignalLog;
using viewporttest::waitForFrame;

TEST(ViewportBackEndGl, VelloranAppRhiIsLowerCasedAndComparedExactly) {
    const struct {
        const char* value;
        bool named;
        RhiApi api;
        RhiApi drawn;
        const char* fallback; // the warning's API name, or null for none
    } cases[] = {
        {"GL", true, RhiApi::OpenGL, RhiApi::OpenGL, nullptr},
        {"OpenGL", true, RhiApi::OpenGL, RhiApi::OpenGL, nullptr},
        {" opengl", false, RhiApi::OpenGL, RhiApi::OpenGL, nullptr},
        {"", false, RhiApi::OpenGL, RhiApi::OpenGL, nullptr},
        {nullptr, false, RhiApi::OpenGL, RhiApi::OpenGL, nullptr},
        {"null", true, RhiApi::Null, RhiApi::Null, nullptr},
        {"vulkan", true, RhiApi::Vulkan, RhiApi::OpenGL, "Vulkan"},
        {"Direct3D11", true, RhiApi::Direct3D11, RhiApi::OpenGL, "Direct3D 11"},
        {"d3d12", true, RhiApi::Direct3D12, RhiApi::OpenGL, "Direct3D 12"},
        {"metal", true, RhiApi::Metal, RhiApi::OpenGL, "Metal"},
    };
    for (const auto& c : cases) {
        const ScopedEnvironment environment("VELLORAN_APP_RHI", c.value);
        const char* what = c.value ? c.value : "unset";
        RhiApi api = RhiApi::OpenGL;
        EXPECT_EQ(rhiApiFromEnvironment(api), c.named) << what;
        EXPECT_EQ(api, c.api) << what;
        CapturedMessages messages;
        Viewport viewport;
        EXPECT_EQ(viewport.api(), c.drawn) << what;
        EXPECT_EQ(viewport.apiName(), apiName(c.drawn)) << what;
        EXPECT_EQ(messages.ours(),
                  c.fallback ? QStringList{fallbackLine(c.fallback)} : QStringList())
            << what;
        EXPECT_EQ(viewport.sampleCount(), 4);
        EXPECT_EQ(viewport.focusPolicy(), Qt::StrongFocus);
    }
    EXPECT_EQ(apiName(RhiApi(42)), "?");
}

struct ViewportFrameGl : viewporttest::ShownViewport {
    FakePreview preview;
    void SetUp() override {
        ShownViewport::SetUp();
        if (IsSkipped())
            return;
        viewport.renderer().setGpuPreview(&preview);
    }
    void TearDown() override { viewport.renderer().setGpuPreview(nullptr); }
    // The evaluated fixture groom as the main window hands it over.
    void showGroom(float density = 1.0f) {
        const EvaluationResult& result = document->session().evaluateAt(density, 0.0, false);
        ASSERT_TRUE(result.strands) << "the fixture groom evaluates to strands";
        builder.build(makeDisplayInputs(result, false), settings);
        viewport.setScalp(result.scalp);
        viewport.setDisplayFrame(builder.frame());
    }
    // The document's hair handed to look-dev as the window does, the lines standing in for it
    // or not.
    void handOverHair(bool linesMayStandIn) {
        const EvaluationResult& result = document->session().lastResult();
        viewport.renderer().setHair(
            result.strands, result.strandsRevision,
            HairChange{result.serial, result.baseSerial, result.changes, linesMayStandIn});
    }
    // The look-dev frame refines over a few samples only, so that it soon converges.
    void refineFewSamples() {
        LightingSetup lighting = viewport.renderer().lookdev().lighting();
        lighting.refineSamples = refineSamples;
        viewport.renderer().setLighting(lighting);
    }
    // True once the renderer asks for no further frame.
    bool converges() {
        return QTest::qWaitFor([&] { return !viewport.renderer().needsAnotherFrame(); }, 5000);
    }
    // Frames drawn while events are processed for `ms` milliseconds.
    int framesWithin(const SignalLog& log, int ms) {
        const int before = log.frames;
        QTest::qWait(ms);
        return log.frames - before;
    }
    DisplaySettings settings;
    DisplayBuilder builder;
    static constexpr int refineSamples = 4;
};

TEST_F(ViewportFrameGl, FramesFollowBackToBackOnlyWhileAPreviewRunWaits) {
    LookdevRendererTestAccess access(viewport.renderer().lookdev());
    refineFewSamples();
    SignalLog log(viewport);
    ASSERT_TRUE(waitForFrame(viewport, log));
    EXPECT_GT(viewport.renderCpuMs(), 0.0);
    EXPECT_EQ(viewport.renderGpuMs(), 0.0) << "OpenGL measures no GPU time here";

    // A refining look-dev frame asks for the next one until it holds all its samples.
    ASSERT_TRUE(viewport.renderer().lookdevDrew());
    ASSERT_TRUE(converges());
    EXPECT_EQ(access.sampleIndex(), refineSamples);
    // The frame that shows the last sample follows the step that drew it.
    framesWithin(log, 200);
    EXPECT_EQ(framesWithin(log, 200), 0) << "nothing asks for another frame";

    // A pending run no strand item can take keeps the renderer asking for frames.
    preview.pending = true;
    ASSERT_TRUE(waitForFrame(viewport, log));
    EXPECT_TRUE(viewport.renderer().gpuPreviewPending());
    EXPECT_GT(framesWithin(log, 300), 3);
    EXPECT_GT(viewport.frameIntervalMs(), 0.0);

    preview.pending = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewport.renderer().gpuPreviewPending(); }, 5000));
    ASSERT_TRUE(converges());
    EXPECT_EQ(framesWithin(log, 200), 0) << "the loop stops by itself";
}

TEST_F(ViewportFrameGl, NoTimerIsArmedOnceTheLookdevFrameConverged) {
    const auto* next = viewport.findChild<QTimer*>("nextFrameTimer");
    ASSERT_NE(next, nullptr);
    const auto timers = viewport.findChildren<QTimer*>();
    const auto anyActive = [&] {
        return std::any_of(timers.begin(), timers.end(),
                           [](const QTimer* timer) { return timer->isActive(); });
    };
    showGroom();
    refineFewSamples();
    SignalLog log(viewport);
    // On a CPU rasteriser the strands' first frame is the lines'.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewport.renderer().lookdevDrew(); }, 5000));
    LookdevRendererTestAccess access(viewport.renderer().lookdev());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return access.sampleIndex() == refineSamples && !anyActive(); }, 20000));
    const int frames = log.frames;
    QCoreApplication::processEvents();
    EXPECT_FALSE(next->isActive());
    EXPECT_FALSE(anyActive()) << "nothing draws the converged frame again";
    EXPECT_EQ(log.frames, frames);
}

TEST_F(ViewportFrameGl, RefinementPausesWhileAButtonIsDownAndGoesOnFromItsSlice) {
    LookdevRenderer& lookdev = viewport.renderer().lookdev();
    // Slices of one cut interval: each sample of the fixture groom takes several frames.
    lookdev.refineSliceMs = 0.001;
    showGroom();
    // 400 short strands in a square about the origin: 13 cut intervals of 32 strands.
    auto hair = std::make_shared<StrandSet>();
    hair->resetUniform(400, 4);
    std::vector<Vec3f>& points = hair->mutablePoints();
    for (uint64_t s = 0; s < 400; ++s)
        for (uint64_t i = 0; i < 4; ++i)
            points[s * 4 + i] = {0.05f * float(s % 20) - 0.5f, 0.1f * float(i),
                                 0.05f * float(s / 20) - 0.5f};
    hair->invalidateCaches();
    lookdev.setHair(hair, nullptr, 1000, HairChange());
    refineFewSamples();
    SignalLog log(viewport);
    ASSERT_TRUE(waitForFrame(viewport, log));
    // On a CPU rasteriser the lines stand in until the first sample is whole.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewport.renderer().lookdevDrew(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookdev.sliceOpen(); }, 10000));

    // A press on another widget of the program holds the refinement where it is.
    QWidget panel;
    viewporttest::sendMouse(panel, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(2, 2));
    const int sample = lookdev.sampleIndex();
    const uint64_t slices = lookdev.sliceCount();
    const int frames = log.frames;
    QTest::qWait(300);
    EXPECT_EQ(lookdev.sliceCount(), slices);
    EXPECT_EQ(lookdev.sampleIndex(), sample);
    EXPECT_TRUE(lookdev.sliceOpen());
    EXPECT_EQ(log.frames, frames) << "a held refinement draws nothing";

    viewporttest::sendMouse(panel, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(2, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewport.renderer().needsAnotherFrame(); }, 20000));
    EXPECT_EQ(lookdev.sampleIndex(), refineSamples);
    EXPECT_GT(lookdev.sliceCount(), slices);
}

TEST_F(ViewportFrameGl, ChangesBreakTheMeasuredIntervalAndAPausedFrameIsNotTimed) {
    showGroom();
    const std::function<void()> actions[] = {
        [] {},
        [&] { viewport.frameBounds(SceneBounds{}); },
        [&] { viewport.resize(viewport.width() + 2, viewport.height()); },
        [&] { viewport.setDisplayFrame(builder.frame()); },
        // Another mesh: the one drawn already changes nothing.
        [&] {
            viewport.setScalp(std::make_shared<ScalpMesh>(*document->session().lastResult().scalp));
        },
    };
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        SignalLog log(viewport);
        preview.pending = true;
        ASSERT_TRUE(waitForFrame(viewport, log));
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.frames >= 3; }, 5000));
        // The next frame is due; it comes 300 ms late, after the change.
        QThread::msleep(300);
        const double previous = viewport.frameIntervalMs();
        double late = -1.0; // the interval after the first frame that follows
        QObject receiver;
        QObject::connect(&viewport, &Viewport::frameDrawn, &receiver, [&] {
            if (late < 0.0)
                late = viewport.frameIntervalMs();
        });
        actions[i]();
        ASSERT_TRUE(QTest::qWaitFor([&] { return late >= 0.0; }, 5000));
        if (i == 0)
            EXPECT_GE(late, 300.0) << "back to back: timed";
        else
            EXPECT_EQ(late, previous) << "action " << i << " breaks the run: the late frame "
                                      << "is not timed";
        preview.pending = false;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !viewport.renderer().gpuPreviewPending(); }));
    }
}

// The frame time a readout shows belongs to the frame drawn last: the interval while frames
// follow back to back, a lone frame's own drawing time once they stopped, never the interval of
// a run long over.
TEST_F(ViewportFrameGl, ALoneFrameIsTimedByItselfNotByTheRunBeforeIt) {
    // The plain path: no refinement draws frames after the run.
    viewport.renderer().setLookdev(false);
    showGroom();
    SignalLog log(viewport);
    preview.pending = true;
    ASSERT_TRUE(waitForFrame(viewport, log));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.frames >= 3; }, 5000));
    QThread::msleep(300);
    const int before = log.frames;
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.frames > before; }, 5000));
    EXPECT_GE(viewport.frameIntervalMs(), 300.0) << "the late frame of the run";
    EXPECT_EQ(viewport.frameMs(), viewport.frameIntervalMs());
    preview.pending = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewport.renderer().needsAnotherFrame(); }, 5000));
    const double lastInterval = viewport.frameIntervalMs();

    viewport.setDisplayFrame(builder.frame());
    ASSERT_TRUE(waitForFrame(viewport, log));
    EXPECT_EQ(viewport.frameIntervalMs(), lastInterval) << "a lone frame gives no interval";
    EXPECT_EQ(viewport.frameMs(), viewport.drawMs());
    EXPECT_GE(viewport.drawMs(), viewport.renderCpuMs()) << "the whole frame, its recording in it";
}

// A result the viewport shows already, handed over again (a commit that lands the drag's last
// value), draws nothing; a change does.
TEST_F(ViewportFrameGl, AFrameOrAScalpThatChangesNothingDrawsNoFrame) {
    viewport.renderer().setLookdev(false);
    showGroom();
    SignalLog log(viewport);
    ASSERT_TRUE(waitForFrame(viewport, log));
    ASSERT_TRUE(QTest::qWaitFor([&] { return framesWithin(log, 200) == 0; }, 5000));

    const EvaluationResult& result = document->session().lastResult();
    builder.build(makeDisplayInputs(result, false), settings);
    EXPECT_FALSE(viewport.setDisplayFrame(builder.frame())) << "the same inputs built again";
    EXPECT_FALSE(viewport.setScalp(result.scalp));
    EXPECT_EQ(framesWithin(log, 200), 0);

    settings.showGuides = !settings.showGuides;
    builder.build(makeDisplayInputs(result, false), settings);
    EXPECT_TRUE(viewport.setDisplayFrame(builder.frame())) << "the guides shown or hidden";
    EXPECT_TRUE(QTest::qWaitFor([&] { return framesWithin(log, 100) > 0; }, 5000));
}

TEST_F(ViewportFrameGl, EndingAnInteractionRedrawsAReducedLookdevFrameAtOnce) {
    LookdevRenderer& lookdev = viewport.renderer().lookdev();
    LookdevRendererTestAccess access(lookdev);
    refineFewSamples();
    SignalLog log(viewport);
    ASSERT_TRUE(waitForFrame(viewport, log));
    ASSERT_TRUE(converges());
    QTest::qWait(50);

    const int before = log.frames;
    access.reducedFrame() = true;
    access.changed() = true;
    viewport.setInteracting(true);
    EXPECT_TRUE(lookdev.interacting);
    QTest::qWait(100);
    EXPECT_EQ(log.frames, before) << "starting an interaction draws nothing";
    EXPECT_TRUE(access.changed());

    viewport.setInteracting(false);
    EXPECT_FALSE(lookdev.interacting);
    EXPECT_FALSE(access.changed()) << "the interaction state is forgotten";
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.frames > before; }, 5000)) << "redrawn at once";

    // Without a reduced frame there is nothing to redraw.
    ASSERT_TRUE(converges());
    QTest::qWait(50);
    const int settled = log.frames;
    access.reducedFrame() = false;
    access.changed() = true;
    viewport.setInteracting(false);
    EXPECT_TRUE(access.changed());
    QTest::qWait(100);
    EXPECT_EQ(log.frames, settled);
}

// At the start the view jumps to the groom over look-dev's picture of an empty scene. With no
// hair on show to stand in for, that jump is no motion: a motion's thinned lines were a whole
// frame of their own before the whole lines (60 ms on a CPU rasteriser).
TEST_F(ViewportFrameGl, AJumpOverAPictureWithoutHairIsNoMotion) {
    LookdevRenderer& lookdev = viewport.renderer().lookdev();
    refineFewSamples();
    SignalLog log(viewport);
    ASSERT_TRUE(waitForFrame(viewport, log));
    lookdev.linesWhileMoving = true;
    ASSERT_TRUE(converges());
    ASSERT_TRUE(viewport.renderer().lookdevDrew());
    ASSERT_FALSE(lookdev.hairFrameDrawn());

    const int before = log.frames;
    viewport.frameBounds(SceneBounds{Vec3f{-1.0f, 0.0f, -1.0f}, Vec3f{1.0f, 2.0f, 1.0f}, true});
    EXPECT_FALSE(lookdev.interacting);
    EXPECT_FALSE(viewport.renderer().inMotion);
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.frames > before; }, 5000)) << "the new view";
    EXPECT_TRUE(converges());
}

TEST_F(ViewportFrameGl, WhereLinesStandInADragAWheelRunOrAJumpShowsLinesThenOneWholeLookdevFrame) {
    LookdevRenderer& lookdev = viewport.renderer().lookdev();
    showGroom();
    handOverHair(false);
    refineFewSamples();
    SignalLog log(viewport);
    ASSERT_TRUE(waitForFrame(viewport, log));
    ASSERT_TRUE(converges());
    // Read from the rasteriser at the first frame; set here whatever draws the tests.
    lookdev.linesWhileMoving = true;
    const auto settles = [&] {
        return QTest::qWaitFor(
            [&] {
                return viewport.renderer().lookdevDrew() && !lookdev.reducedFrame() &&
                       !viewport.renderer().needsAnotherFrame();
            },
            5000);
    };

    viewporttest::sendMouse(viewport, QEvent::MouseButtonPress, Qt::RightButton, {100, 100});
    for (const double x : {96.0, 92.0}) {
        viewporttest::sendMouse(viewport, QEvent::MouseMove, Qt::RightButton, {x, 100});
        ASSERT_TRUE(waitForFrame(viewport, log));
        EXPECT_FALSE(viewport.renderer().lookdevDrew()) << x;
        EXPECT_TRUE(lookdev.linesStoodIn()) << x;
    }
    const int beforeRelease = log.frames;
    viewporttest::sendMouse(viewport, QEvent::MouseButtonRelease, Qt::RightButton, {92, 100});
    EXPECT_FALSE(lookdev.interacting);
    ASSERT_TRUE(settles());
    EXPECT_GT(log.frames, beforeRelease);
    EXPECT_EQ(lookdev.sampleIndex(), refineSamples) << "refined afresh from the new view";

    // Notches in a run are one motion, which settles on its own.
    viewporttest::sendWheel(viewport, 120);
    ASSERT_TRUE(waitForFrame(viewport, log));
    EXPECT_TRUE(lookdev.linesStoodIn());
    viewporttest::sendWheel(viewport, -120);
    ASSERT_TRUE(waitForFrame(viewport, log));
    EXPECT_TRUE(lookdev.linesStoodIn());
    EXPECT_TRUE(lookdev.interacting);
    ASSERT_TRUE(settles());
    EXPECT_FALSE(lookdev.interacting);

    // A jump of the view (Frame all) is a motion of its own.
    viewport.frameBounds(SceneBounds{Vec3f{-1.0f, 0.0f, -1.0f}, Vec3f{1.0f, 2.0f, 1.0f}, true});
    ASSERT_TRUE(waitForFrame(viewport, log));
    EXPECT_TRUE(lookdev.linesStoodIn());
    ASSERT_TRUE(settles());
    EXPECT_FALSE(lookdev.interacting);
    EXPECT_EQ(lookdev.sampleIndex(), refineSamples);

    // A value dragged from just after a jump stays a motion past the jump's settling.
    viewport.frameBounds(SceneBounds{Vec3f{-1.0f, 0.0f, -1.0f}, Vec3f{1.0f, 2.0f, 1.0f}, true});
    viewport.setInteracting(true);
    QTest::qWait(400);
    EXPECT_TRUE(lookdev.interacting);
    EXPECT_TRUE(viewport.renderer().inMotion);
    viewport.setInteracting(false);
    EXPECT_FALSE(viewport.renderer().inMotion);
    ASSERT_TRUE(settles());

    // Not asked: the drag's frames are look-dev's.
    lookdev.linesWhileMoving = false;
    viewporttest::sendMouse(viewport, QEvent::MouseButtonPress, Qt::RightButton, {100, 100});
    viewporttest::sendMouse(viewport, QEvent::MouseMove, Qt::RightButton, {96, 100});
    ASSERT_TRUE(waitForFrame(viewport, log));
    EXPECT_TRUE(viewport.renderer().lookdevDrew());
    EXPECT_FALSE(lookdev.linesStoodIn());
    viewporttest::sendMouse(viewport, QEvent::MouseButtonRelease, Qt::RightButton, {96, 100});
    EXPECT_FALSE(lookdev.interacting);
}

// A jump (Frame all, F) whose motion settles while a press elsewhere in the program holds the
// refinement, its lines drawn whole (a groom of many points): the lines stand in until the
// release, and look-dev goes on from it by itself.
TEST_F(ViewportFrameGl, AJumpSettlingUnderAHoldGoesOnToLookdevAtTheRelease) {
    LookdevRenderer& lookdev = viewport.renderer().lookdev();
    showGroom();
    handOverHair(false);
    refineFewSamples();
    SignalLog log(viewport);
    ASSERT_TRUE(waitForFrame(viewport, log));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewport.renderer().lookdevDrew(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewport.renderer().needsAnotherFrame(); }, 30000));
    lookdev.linesWhileMoving = true;
    viewport.renderer().movingStrandShare = 1.0f;

    viewport.frameBounds(SceneBounds{Vec3f{-1.0f, 0.0f, -1.0f}, Vec3f{1.0f, 2.0f, 1.0f}, true});
    QWidget panel;
    viewporttest::sendMouse(panel, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(2, 2));
    ASSERT_TRUE(waitForFrame(viewport, log));
    EXPECT_TRUE(lookdev.linesStoodIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lookdev.interacting; }, 30000)) << "it settles";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewport.frameDue(); }, 30000))
        << "the held refinement asks for nothing more";
    EXPECT_TRUE(lookdev.refinementHeld);
    EXPECT_TRUE(lookdev.linesOnShow());

    viewporttest::sendMouse(panel, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(2, 2));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return viewport.renderer().lookdevDrew() && !lookdev.reducedFrame() &&
                   !viewport.renderer().needsAnotherFrame();
        },
        60000))
        << "the lines stay on show";
    EXPECT_EQ(lookdev.sampleIndex(), refineSamples) << "refined afresh from the new view";
}

TEST_F(ViewportFrameGl, OnACpuRasteriserTheStrandsThinnedFirstFrameIsFollowedByAWholeOne) {
    viewport.renderer().setLookdev(false);
    SignalLog log(viewport);
    ASSERT_TRUE(waitForFrame(viewport, log));
    if (!viewport.softwareRasteriser())
        GTEST_SKIP() << "only a CPU rasteriser thins the strands' first frame";
    // Where a lines frame may be drawn in steps, the first one is not thinned.
    viewport.renderer().linesStepMs = 0.0;
    std::vector<bool> thinned;
    QObject receiver;
    QObject::connect(&viewport, &Viewport::frameDrawn, &receiver,
                     [&] { thinned.push_back(viewport.renderer().strandDraw().thinned); });
    showGroom();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thinned.size() >= 2; }, 5000));
    EXPECT_EQ(framesWithin(log, 200), 0) << "nothing after the whole frame";
    EXPECT_EQ(thinned, (std::vector<bool>{true, false}));
}

// The lines view of a CPU rasteriser, drawn once, before any strands.
struct ViewportFirstLinesGl : ViewportFrameGl {
    void SetUp() override {
        ViewportFrameGl::SetUp();
        if (IsSkipped())
            return;
        renderer.setLookdev(false);
        ASSERT_TRUE(waitForFrame(viewport, log));
        if (!viewport.softwareRasteriser())
            GTEST_SKIP() << "only a CPU rasteriser draws a lines frame in steps";
    }
    // No frame and no step for 200 ms, and none open. A step that compiles a pipeline can end
    // as the spell does, its frame's show still to come.
    bool atRest() {
        const uint64_t steps = renderer.linesSlices().stepsDrawn;
        return framesWithin(log, 200) == 0 && renderer.linesSlices().stepsDrawn == steps &&
               !renderer.linesSliceOpen();
    }
    GroomRenderer& renderer = viewport.renderer();
    SignalLog log{viewport};
};

// The strands' first frame pays the rasteriser's first use of their pipelines: thinned in a
// motion too (a jump of the view over look-dev's picture), it goes in two halves after the
// paint, which shows the new groom's panels, and shows what one frame draws.
TEST_F(ViewportFirstLinesGl, OnACpuRasteriserTheStrandsFirstFrameInAMotionGoesInSteps) {
    std::vector<bool> thinned;
    QObject receiver;
    QObject::connect(&viewport, &Viewport::frameDrawn, &receiver,
                     [&] { thinned.push_back(renderer.strandDraw().thinned); });
    // Halves from the fixture's size on.
    renderer.firstFrameHalfSegments = 64;
    viewport.setInteracting(true);
    showGroom();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thinned.size() == 1; }, 5000));
    EXPECT_TRUE(thinned[0]);
    ASSERT_GE(renderer.linesSlices().total, 2 * renderer.firstFrameHalfSegments);
    EXPECT_EQ(renderer.linesSlices().stepsDrawn, 2u) << "the paint's step draws none";
    const QImage stepped = viewport.grabLastFrame();

    const uint64_t stepsBefore = renderer.linesSlices().stepsDrawn;
    viewport.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thinned.size() == 2; }, 5000));
    EXPECT_TRUE(thinned[1]);
    EXPECT_EQ(renderer.linesSlices().stepsDrawn, stepsBefore) << "drawn whole";
    EXPECT_EQ(viewport.grabLastFrame(), stepped) << "the steps draw what one frame draws";
    viewport.setInteracting(false);
}

// A frame within one step still goes in steps while its translucent pipeline has never drawn:
// that draw compiles it, and the compile takes a step of its own. The next such frame is whole.
TEST_F(ViewportFirstLinesGl, OnACpuRasteriserTheTranslucentPipelinesFirstFrameGoesInSteps) {
    ASSERT_TRUE(renderer.translucentPipelineFresh());
    showGroom();
    ASSERT_TRUE(QTest::qWaitFor([&] { return atRest(); }, 5000));
    const LinesSlices& slices = renderer.linesSlices();
    ASSERT_LT(double(slices.total) * slices.msPerSegment, renderer.linesStepMs)
        << "a frame one step holds";
    EXPECT_FALSE(renderer.translucentPipelineFresh()) << "the fixture's thin segments blend";
    EXPECT_GE(slices.stepsDrawn, 2u) << "the opaque pass, then the compile";
    const QImage stepped = viewport.grabLastFrame();

    const uint64_t stepsBefore = slices.stepsDrawn;
    viewport.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return framesWithin(log, 200) > 0; }, 5000));
    EXPECT_EQ(slices.stepsDrawn, stepsBefore) << "drawn whole";
    EXPECT_EQ(viewport.grabLastFrame(), stepped) << "the steps draw what one frame draws";
}

// The fixture groom in the lines view of a CPU rasteriser, drawn and at rest.
struct ViewportLinesStepsGl : ViewportFirstLinesGl {
    void SetUp() override {
        ViewportFirstLinesGl::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        showGroom();
        ASSERT_TRUE(QTest::qWaitFor([&] { return atRest(); }, 5000));
        segments = renderer.linesSlices().total;
    }
    // Steps of an eighth of the segments; the fixture's are too few to time, so that stays.
    void stepInEighths() {
        renderer.linesStepMs = double(segments) * renderer.linesSlices().msPerSegment / 8.0;
    }
    uint64_t segments = 0;
};

TEST_F(ViewportLinesStepsGl, ALinesFrameInStepsIsShownOnlyWholeAndAsOneFrameWouldBe) {
    const QImage whole = viewport.grabLastFrame();
    ASSERT_GT(segments, 64u) << "the fixture groom is drawn through the level of detail";
    stepInEighths();

    struct Shown {
        uint64_t steps;
        bool thinned;
    };
    std::vector<Shown> shown;
    QObject receiver;
    QObject::connect(&viewport, &Viewport::frameDrawn, &receiver, [&] {
        shown.push_back({renderer.linesSlices().stepsDrawn, renderer.strandDraw().thinned});
    });
    // A motion's frame, thinned, then at its end the whole one in steps.
    viewport.setInteracting(true);
    viewport.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 1; }, 5000));
    EXPECT_TRUE(shown[0].thinned);
    const QImage motionFrame = viewport.shownFrame();
    const uint64_t stepsBefore = renderer.linesSlices().stepsDrawn;
    viewport.setInteracting(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return renderer.linesSliceOpen(); }, 5000));
    EXPECT_EQ(viewport.shownFrame(), motionFrame) << "the last frame stays on show";
    const uint64_t perStep = renderer.linesSlices().perStep;
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }, 5000));
    EXPECT_FALSE(shown[1].thinned);
    EXPECT_EQ(shown[1].steps - stepsBefore, (segments + perStep - 1) / perStep)
        << "the paint's step draws none, then steps of " << perStep;
    EXPECT_EQ(framesWithin(log, 200), 0) << "one frame shown, at the end";
    EXPECT_EQ(viewport.grabLastFrame(), whole) << "the steps draw what one frame draws";
    EXPECT_EQ(viewport.shownFrame(), whole);

    // A frame begun while steps are due is drawn whole: changes in a row still show.
    viewport.setInteracting(true);
    viewport.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 3; }, 5000));
    viewport.setInteracting(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return renderer.linesSliceOpen(); }, 5000));
    const uint64_t stepsAtChange = renderer.linesSlices().stepsDrawn;
    viewport.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 4; }, 5000));
    EXPECT_FALSE(renderer.linesSliceOpen());
    EXPECT_LE(shown[3].steps - stepsAtChange, 1u) << "the open steps were left";
    EXPECT_EQ(framesWithin(log, 200), 0);
    EXPECT_EQ(viewport.grabLastFrame(), whole);

    // New strands landing on open steps (a stroke's commit after its release) begin them once
    // more; new strands landing on those are drawn whole.
    viewport.setInteracting(true);
    viewport.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 5; }, 5000));
    viewport.setInteracting(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return renderer.linesSliceOpen(); }, 5000));
    ASSERT_FALSE(renderer.linesSlices().restarted);
    showGroom(0.5f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return renderer.linesSlices().restarted; }, 5000));
    EXPECT_TRUE(renderer.linesSliceOpen());
    const uint64_t stepsAtRestart = renderer.linesSlices().stepsDrawn;
    showGroom(1.0f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 6; }, 5000));
    EXPECT_FALSE(renderer.linesSliceOpen());
    EXPECT_LE(shown[5].steps - stepsAtRestart, 1u) << "drawn whole";
    EXPECT_EQ(framesWithin(log, 200), 0);
    EXPECT_EQ(viewport.grabLastFrame(), whole);
}

// A still frame in steps leaves its hidden segments out on a thread of its own: its later steps
// wait for the list, and the frame shows what one frame draws.
TEST_F(ViewportLinesStepsGl, AFrameWhoseListIsCulledAsideShowsWhatOneFrameDraws) {
    ASSERT_NE(renderer.strandDraw().occludersKey, 0u) << "the fixture's scalp hides segments";
    int shown = 0;
    QObject receiver;
    QObject::connect(&viewport, &Viewport::frameDrawn, &receiver, [&] { ++shown; });
    const auto showAndWait = [&](float density) {
        const int before = shown;
        showGroom(density);
        return QTest::qWaitFor([&] { return shown > before && !renderer.linesSliceOpen(); }, 5000);
    };
    // The same strands drawn whole, culled here.
    const double stepMs = renderer.linesStepMs;
    renderer.linesStepMs = 0.0;
    ASSERT_TRUE(showAndWait(0.5f));
    const QImage half = viewport.grabLastFrame();
    ASSERT_TRUE(showAndWait(1.0f));
    const QImage whole = viewport.grabLastFrame();
    renderer.linesStepMs = stepMs;

    // New strands land: a frame in steps, culled aside.
    renderer.asideCullSegments = 1;
    stepInEighths();
    const uint64_t culls = renderer.asideCulls();
    ASSERT_TRUE(showAndWait(0.5f));
    EXPECT_EQ(renderer.asideCulls(), culls + 1);
    EXPECT_GT(renderer.linesSlices().total, 0u);
    EXPECT_FALSE(renderer.strandDraw().culling.has_value());
    EXPECT_EQ(viewport.grabLastFrame(), half);

    // A frame drawn whole at once waits for its cull before it draws the strands: the scalp
    // comes back under a still view.
    ASSERT_TRUE(showAndWait(1.0f));
    renderer.setShowScalp(false);
    viewport.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return renderer.strandDraw().occludersKey == 0; }, 5000));
    const int before = shown;
    renderer.setShowScalp(true);
    viewport.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown > before; }, 5000));
    EXPECT_EQ(renderer.asideCulls(), culls + 3);
    EXPECT_FALSE(renderer.linesSliceOpen());
    EXPECT_FALSE(renderer.strandDraw().culling.has_value());
    EXPECT_NE(renderer.strandDraw().occludersKey, 0u);
    EXPECT_EQ(viewport.grabLastFrame(), whole);
}

// Composed, where the widget's context goes with its window.
struct ViewportLinesStepsComposedGl : ViewportLinesStepsGl {
    ViewportLinesStepsComposedGl() { presentation = RhiWidget::Presentation::Composed; }
};

// A new device's translucent pipeline compiles at its first draw: the steps give that draw one of
// its own, and the frame still shows what one frame draws.
TEST_F(ViewportLinesStepsComposedGl, AFreshTranslucentPipelineDrawsFirstInAStepOfItsOwn) {
    ASSERT_FALSE(renderer.translucentPipelineFresh()) << "the fixture groom has thin segments";
    stepInEighths();

    // Moving the widget into another window takes its device, and the pipelines, with it.
    QWidget window;
    window.resize(viewSize, viewSize);
    viewport.setParent(&window);
    EXPECT_TRUE(renderer.translucentPipelineFresh());
    const uint64_t stepsBefore = renderer.linesSlices().stepsDrawn;
    window.show();
    viewport.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return atRest(); }, 5000));
    EXPECT_GT(renderer.linesSlices().stepsDrawn, stepsBefore + 1) << "drawn in steps";
    EXPECT_FALSE(renderer.translucentPipelineFresh());
    const QImage stepped = viewport.grabLastFrame();
    renderer.linesStepMs = 0.0;
    viewport.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return framesWithin(log, 200) > 0; }, 5000));
    EXPECT_EQ(viewport.grabLastFrame(), stepped) << "the steps draw what one frame draws";
    viewport.setParent(nullptr);
}

// What each frame of the strands' first showing drew, on a CPU rasteriser.
struct ViewportLookdevPrepareGl : ViewportFrameGl {
    struct Seen {
        bool lookdevDrew;
        bool prepareDue;
        bool thinned;
        bool whole;
    };
    void SetUp() override {
        ViewportFrameGl::SetUp();
        if (IsSkipped())
            return;
        SignalLog log(viewport);
        ASSERT_TRUE(waitForFrame(viewport, log));
        if (!viewport.softwareRasteriser())
            GTEST_SKIP() << "only where the lines stand in for look-dev";
        refineFewSamples();
        QObject::connect(&viewport, &Viewport::frameDrawn, &receiver, [this] {
            const GroomRenderer& renderer = viewport.renderer();
            frames.push_back({renderer.lookdevDrew(), renderer.lookdevPrepareDue(),
                              renderer.strandDraw().thinned, renderer.pictureWhole()});
            if (frames.size() == 1 && frameBeforeTheStep)
                frameBeforeTheStep();
        });
    }
    bool untilLookdevDrew() {
        return QTest::qWaitFor(
            [&] { return frames.size() >= 2 && viewport.renderer().lookdevDrew(); }, 5000);
    }
    std::vector<Seen> frames;
    std::function<void()> frameBeforeTheStep;
    QObject receiver;
};

// Without hair for the lines to stand in for, the frame after the step draws look-dev's own.
TEST_F(ViewportLookdevPrepareGl, TheStrandsFirstFrameLeavesLookdevToAStepOfItsOwn) {
    showGroom();
    ASSERT_TRUE(untilLookdevDrew());
    ASSERT_EQ(frames.size(), 2u) << "the lines, then look-dev's picture";
    EXPECT_FALSE(frames[0].lookdevDrew);
    EXPECT_TRUE(frames[0].prepareDue);
    EXPECT_FALSE(frames[0].thinned) << "the fixture's strands are drawn whole at once";
    EXPECT_FALSE(frames[1].prepareDue) << "prepared between the frames";
    EXPECT_TRUE(converges());
}

// A motion's end asks for a frame before the step: that frame leaves the preparation to the
// step too, and look-dev's first frame after it goes behind the lines it drew (the hair's).
TEST_F(ViewportLookdevPrepareGl, AFrameBeforeThePreparationsStepLeavesItThere) {
    auto* refineTimer = viewport.findChild<QTimer*>("refineTimer");
    ASSERT_NE(refineTimer, nullptr);
    frameBeforeTheStep = [&] {
        refineTimer->stop();
        viewport.update();
    };
    showGroom();
    handOverHair(true);
    ASSERT_TRUE(untilLookdevDrew());
    ASSERT_EQ(frames.size(), 3u) << "the lines twice, then look-dev's picture";
    EXPECT_TRUE(frames[0].prepareDue);
    EXPECT_TRUE(frames[1].prepareDue) << "left to the step";
    EXPECT_FALSE(frames[1].lookdevDrew);
    EXPECT_FALSE(frames[1].thinned);
    EXPECT_FALSE(frames[2].prepareDue);
    EXPECT_TRUE(converges());
}

// Only look-dev's image shows the view whole, not the lines standing in for it: a picture taken
// of them showed the cards white. Without look-dev the lines are the whole picture.
TEST_F(ViewportLookdevPrepareGl, OnlyLookdevsImageShowsTheViewWholeWhereLinesStandInForIt) {
    showGroom();
    handOverHair(true);
    ASSERT_TRUE(untilLookdevDrew());
    ASSERT_GE(frames.size(), 2u);
    EXPECT_FALSE(frames.front().lookdevDrew);
    EXPECT_FALSE(frames.front().whole) << "the lines stand in";
    EXPECT_TRUE(frames.back().whole) << "look-dev's first image";
    ASSERT_TRUE(converges());

    const size_t before = frames.size();
    viewport.renderer().setLookdev(false);
    viewport.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() > before; }, 5000));
    EXPECT_FALSE(frames.back().lookdevDrew);
    EXPECT_TRUE(frames.back().whole) << "nothing stands in for look-dev when it is off";
}

// An edited groom's hair handed to look-dev on a CPU rasteriser: the lines stand in for it, and
// each frame after says whether it showed look-dev's picture.
struct ViewportLinesStandInGl : ViewportFrameGl {
    void SetUp() override {
        ViewportFrameGl::SetUp();
        if (IsSkipped())
            return;
        SignalLog log(viewport);
        ASSERT_TRUE(waitForFrame(viewport, log));
        if (!viewport.softwareRasteriser())
            GTEST_SKIP() << "only where the lines stand in for look-dev";
        refineFewSamples();
        QObject::connect(&viewport, &Viewport::frameDrawn, &receiver, [this] {
            lookdevFrames.push_back(viewport.renderer().lookdevDrew());
            slicesAtFrame.push_back(viewport.renderer().lookdev().sliceCount());
            if (lookdevFrames.size() == 1 && atLinesFrame)
                atLinesFrame();
        });
    }
    // The groom and its hair handed over; `atLines` runs as the lines' frame is drawn, before
    // any stage behind them.
    void showLines(std::function<void()> atLines = {}) {
        atLinesFrame = std::move(atLines);
        showGroom();
        handOverHair(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lookdevFrames.empty(); }, 5000));
        ASSERT_FALSE(lookdevFrames.front()) << "the lines' frame";
    }
    std::vector<bool> lookdevFrames;
    std::vector<uint64_t> slicesAtFrame;
    std::function<void()> atLinesFrame;
    QObject receiver;
};

TEST_F(ViewportLinesStandInGl, LookdevRefinesBehindTheLinesWithoutDrawingThemAgain) {
    LookdevRenderer& lookdev = viewport.renderer().lookdev();
    showLines();
    // Its preparation, leaving the hair to the lines, the light maps and the first sample's
    // slices follow between frames.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewport.renderer().lookdevDrew(); }, 20000));
    EXPECT_EQ(lookdevFrames, (std::vector<bool>{false, true}))
        << "no stage draws the lines again: the first sample's image is the next frame";
    EXPECT_GT(slicesAtFrame[1], slicesAtFrame[0]) << "its slices came between the frames";
    EXPECT_FALSE(lookdev.linesOnShow());
    ASSERT_TRUE(converges());
    EXPECT_EQ(lookdev.sampleIndex(), refineSamples);
}

// While a value drags, the refinement behind the lines waits without drawing them again; the
// drag's end lets it go on between frames, and the next frame is the first sample's image.
TEST_F(ViewportLinesStandInGl, ARefinementWaitingBehindTheLinesDrawsThemNotAgain) {
    LookdevRenderer& lookdev = viewport.renderer().lookdev();
    showLines([&] { viewport.setInteracting(true); });
    QTest::qWait(400);
    EXPECT_EQ(lookdevFrames.size(), 1u) << "the wait draws no frame";
    EXPECT_TRUE(lookdev.linesOnShow());
    EXPECT_EQ(lookdev.sampleIndex(), 0);

    viewport.setInteracting(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookdevFrames.size() >= 2; }, 30000));
    EXPECT_EQ(lookdevFrames, (std::vector<bool>{false, true}))
        << "no lines frame at the drag's end: the first sample's image is the next frame";
    ASSERT_TRUE(converges());
    EXPECT_EQ(lookdev.sampleIndex(), refineSamples);
}

// A press elsewhere in the program, from before the groom came, holds look-dev behind the lines;
// at its release it begins there, between frames, and the next frame is the first sample's
// image.
TEST_F(ViewportLinesStandInGl, AHoldBehindTheLinesEndsWithoutDrawingThemAgain) {
    LookdevRenderer& lookdev = viewport.renderer().lookdev();
    QWidget panel;
    viewporttest::sendMouse(panel, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(2, 2));
    showLines();
    QTest::qWait(300);
    EXPECT_EQ(lookdevFrames.size(), 1u) << "the hold draws no frame";
    EXPECT_EQ(lookdev.sampleIndex(), 0);

    viewporttest::sendMouse(panel, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(2, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookdevFrames.size() >= 2; }, 30000));
    EXPECT_EQ(lookdevFrames, (std::vector<bool>{false, true}))
        << "no lines frame at the release: the first sample's image is the next frame";
    ASSERT_TRUE(converges());
    EXPECT_EQ(lookdev.sampleIndex(), refineSamples);
}

// A Look edit keeps the converged picture on show: one frame shows it held, its light maps and
// first sample are drawn between frames, and the next frame is the new look's image.
TEST_F(ViewportFrameGl, OnACpuRasteriserALookEditIsDrawnBehindThePictureBetweenFrames) {
    LookdevRenderer& lookdev = viewport.renderer().lookdev();
    SignalLog log(viewport);
    ASSERT_TRUE(waitForFrame(viewport, log));
    if (!viewport.softwareRasteriser())
        GTEST_SKIP() << "only where the lines stand in for look-dev";
    refineFewSamples();
    showGroom();
    handOverHair(false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return viewport.renderer().lookdevDrew() && !viewport.renderer().needsAnotherFrame();
        },
        30000));
    ASSERT_GT(lookdev.sliceCount(), 0u) << "the hair is drawn in slices";
    // The frame that shows the last sample follows the step that drew it.
    framesWithin(log, 300);
    const QImage picture = viewport.grabLastFrame();
    std::vector<bool> held;
    QObject receiver;
    QObject::connect(&viewport, &Viewport::frameDrawn, &receiver,
                     [&] { held.push_back(lookdev.pictureHeld()); });
    LightingSetup turned = lookdev.lighting();
    turned.lights.front().direction = normalized(Vec3f{1.0f, 1.0f, 0.0f});
    viewport.renderer().setLighting(turned);
    viewport.update();
    const uint64_t slices = lookdev.sliceCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !held.empty(); }, 5000));
    EXPECT_TRUE(held.front()) << "the frame after the edit holds the picture";
    EXPECT_EQ(viewport.grabLastFrame(), picture) << "the picture on show stays as it was";

    ASSERT_TRUE(QTest::qWaitFor([&] { return held.size() >= 2; }, 30000));
    EXPECT_EQ(held, (std::vector<bool>{true, false}))
        << "the first sample's image is the next frame";
    EXPECT_GT(lookdev.sliceCount(), slices) << "its slices were drawn between the frames";
    EXPECT_EQ(lookdev.sampleIndex(), 1);
    EXPECT_NE(viewport.grabLastFrame(), picture);
    ASSERT_TRUE(converges());
    EXPECT_EQ(lookdev.sampleIndex(), refineSamples);
}

// A mode switch shows or hides the guides. Their lines are drawn over look-dev's picture, so
// its samples stay and the next frame shows the change; guides drawn as tubes are in the
// picture, and restart it.
// On a CPU rasteriser that the stamp does not name, the first frame with look-dev warms its
// shaders on a thread of its own while the refinement waits; then the refinement converges and
// the stamp names the renderer. A viewport that finds that stamp warms nothing.
TEST_F(ViewportFrameGl, OnACpuRasteriserLookdevWaitsOnceForItsShadersToBeWarmed) {
    SignalLog log(viewport);
    ASSERT_TRUE(waitForFrame(viewport, log));
    if (!viewport.softwareRasteriser())
        GTEST_SKIP() << "only a CPU rasteriser compiles its shaders on the drawing thread";
    EXPECT_FALSE(viewport.shadersWarming()) << "no stamp was asked for";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString stamp = folder.filePath("cache/lookdev-shaders");
    const QString named = viewport.rendererName();
    LookdevRenderer& lookdev = viewport.renderer().lookdev();
    viewport.setShaderStamp(stamp);
    refineFewSamples();
    showGroom();
    handOverHair(true);
    ASSERT_TRUE(waitForFrame(viewport, log));
    EXPECT_TRUE(viewport.shadersWarming());
    EXPECT_TRUE(lookdev.refinementHeld);
    EXPECT_EQ(lookdev.sampleIndex(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewport.shadersWarming(); }, 60000));
    EXPECT_FALSE(lookdev.refinementHeld);
    EXPECT_TRUE(shaderStampMatches(stamp, named));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewport.renderer().lookdevDrew(); }, 30000));
    ASSERT_TRUE(converges());
    EXPECT_EQ(lookdev.sampleIndex(), refineSamples);

    const struct {
        const char* stamped;
        bool warms;
    } cases[] = {{"a stamp of this renderer", false}, {"another renderer's stamp", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamped);
        ASSERT_TRUE(writeShaderStamp(stamp, c.warms ? QStringLiteral("softpipe") : named));
        Viewport other;
        other.setShaderStamp(stamp);
        other.resize(64, 64);
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        SignalLog otherLog(other);
        ASSERT_TRUE(waitForFrame(other, otherLog));
        EXPECT_EQ(other.shadersWarming(), c.warms);
        EXPECT_EQ(other.renderer().lookdev().refinementHeld, c.warms);
    }
}

TEST_F(ViewportFrameGl, ShowingOrHidingTheGuideLinesKeepsLookdevsSamples) {
    LookdevRenderer& lookdev = viewport.renderer().lookdev();
    SignalLog log(viewport);
    ASSERT_TRUE(waitForFrame(viewport, log));
    refineFewSamples();
    settings.showGuides = true;
    showGroom();
    handOverHair(false);
    const auto settled = [&] {
        return QTest::qWaitFor(
            [&] {
                return viewport.renderer().lookdevDrew() &&
                       !viewport.renderer().needsAnotherFrame();
            },
            30000);
    };
    ASSERT_TRUE(settled());
    framesWithin(log, 300);
    ASSERT_EQ(lookdev.sampleIndex(), refineSamples);
    const QImage withGuides = viewport.grabLastFrame();
    const EvaluationResult& result = document->session().lastResult();

    const struct {
        const char* what;
        bool guides;
        bool tubes;
        bool restarts;
        bool asAtFirst; // the picture as it was before the guides were hidden
    } cases[] = {
        {"the guide lines hidden", false, false, false, false},
        {"the guide lines shown again", true, false, false, true},
        {"the guides drawn as tubes", true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage before = viewport.grabLastFrame();
        settings.showGuides = c.guides;
        settings.showTubes = c.tubes;
        builder.build(makeDisplayInputs(result, false), settings);
        const int frames = log.frames;
        viewport.setDisplayFrame(builder.frame());
        EXPECT_EQ(lookdev.sampleIndex() < refineSamples, c.restarts);
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.frames > frames; }, 5000));
        ASSERT_TRUE(settled());
        framesWithin(log, 300);
        EXPECT_EQ(lookdev.sampleIndex(), refineSamples);
        EXPECT_NE(viewport.grabLastFrame(), before) << "the change is on show";
        EXPECT_EQ(viewport.grabLastFrame() == withGuides, c.asAtFirst);
        if (!c.restarts) {
            EXPECT_EQ(log.frames, frames + 1) << "one frame shows it, over the same samples";
        }
    }
}

TEST_F(ViewportFrameGl, AFrameShowsStrandsGuidesAndTheBrushCircle) {
    showGroom();
    viewport.setToolMode(Viewport::ToolMode::Brush);
    session.tool.settings.radius = 30.0f;
    viewporttest::sendMouse(viewport, QEvent::MouseMove, Qt::NoButton, {100, 100});
    ASSERT_FALSE(session.overlay.positions.empty()) << "the hover places the brush circle";
    const QImage image = viewport.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    saveScreenshot(image, QStringLiteral("viewport_brush_groom"));
    ASSERT_EQ(image.size(), QSize(viewSize, viewSize));

    const QColor background = viewport.renderer().background;
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += QColor(image.pixel(x, y)) != background;
    EXPECT_GT(drawn, image.width() * image.height() / 20) << "strands and the scalp cover it";
    // Each guide's tip is drawn over the background.
    for (uint64_t guide = 1; guide <= 4; ++guide) {
        const QPointF tip = tipPoint(guide);
        EXPECT_NE(QColor(image.pixel(tip.toPoint())), background) << "guide " << guide;
    }
}

// Composed, where the widget's context goes with its window.
struct ViewportFrameComposedGl : ViewportFrameGl {
    ViewportFrameComposedGl() { presentation = RhiWidget::Presentation::Composed; }
};

TEST_F(ViewportFrameComposedGl, AfterReleasedResourcesTheNextFrameBuildsThemAgain) {
    showGroom();
    const QImage before = viewport.grabFramebuffer();
    // Moving the widget into another window takes its context, and the QRhi, with it.
    QWidget window;
    window.resize(viewSize, viewSize);
    viewport.setParent(&window);
    window.show();
    viewport.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SignalLog log(viewport);
    const QImage after = viewport.grabFramebuffer();
    saveScreenshot(after, QStringLiteral("viewport_after_release"));
    EXPECT_GE(preview.releases, 1) << "the renderer released the preview's engine too";
    EXPECT_EQ(log.frames, 1);
    ASSERT_FALSE(after.isNull());
    EXPECT_EQ(viewport.renderer().rhi(), viewport.rhi());
    EXPECT_NE(viewport.rhi(), nullptr);
    // The scalp and the guides, made again from what the CPU holds, look as before.
    for (uint64_t guide = 1; guide <= 4; ++guide) {
        const QPoint tip = tipPoint(guide).toPoint();
        EXPECT_EQ(after.pixelColor(tip), before.pixelColor(tip)) << "guide " << guide;
    }
    const QPoint middle(viewSize / 2, viewSize * 3 / 4);
    EXPECT_NE(after.pixelColor(middle), QColor(viewport.renderer().background)) << "the scalp";
    viewport.setParent(nullptr);
}

// A prop with an albedo map waits out of the lines until its map's colour is read aside, then a
// frame of the viewport's own draws it in its base colour times that colour, not in its white
// base alone.
TEST_F(ViewportFrameGl, APropWhoseMapIsReadAsideComesOnShowInItsColourWithoutAnotherChange) {
    GroomRenderer& renderer = viewport.renderer();
    renderer.setGpuPreview(nullptr);
    renderer.setLookdev(false);
    const std::string map = (test::testFolder() / "slab.png").string();
    QImage texels(16, 16, QImage::Format_RGBA8888);
    texels.fill(QColor(0, 0, 255, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            texels.setPixelColor(x, y, QColor(200, 40, 20));
    ASSERT_TRUE(texels.save(QString::fromStdString(map)));
    auto slab = std::make_shared<Surface>();
    slab->name = "slab";
    slab->mesh = std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}},
        std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    slab->material.baseColor = {1.0f, 0.5f, 1.0f};
    slab->material.albedoMap = map;
    slab->material.alphaCutoff = 0.5f;

    struct Seen {
        bool visible;
        bool whole;
    };
    std::vector<Seen> frames;
    QObject receiver;
    QObject::connect(&viewport, &Viewport::frameDrawn, &receiver, [&] {
        frames.push_back({renderer.propItems().front()->visible, renderer.pictureWhole()});
    });
    renderer.setProps({slab});
    showGroom();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !frames.empty() && frames.back().visible && frames.back().whole; }, 10000))
        << "the read's end asks for a frame by itself";
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(frames[i].visible || !frames[i].whole)
            << "frame " << i << " went without the prop";
    const Vec3f mean = *albedoMapMean(map, 0.5f);
    const std::array<float, 4>& color = renderer.propItems().front()->color;
    EXPECT_FLOAT_EQ(color[0], mean.x);
    EXPECT_FLOAT_EQ(color[1], 0.5f * mean.y);
    EXPECT_FLOAT_EQ(color[2], mean.z);
}

TEST_F(ViewportFrameGl, StrandsFilledOnAWorkerComeOnShowInTheWidgetWithoutAnotherChange) {
    GroomRenderer& renderer = viewport.renderer();
    // Neither a preview's run nor look-dev's refinement asks for frames here.
    renderer.setGpuPreview(nullptr);
    renderer.setLookdev(false);
    renderer.stagedUploadBytes = 1;
    bool staged = false;
    QObject receiver;
    QObject::connect(&viewport, &Viewport::frameDrawn, &receiver,
                     [&] { staged = staged || renderer.stagedUploadDue(); });
    showGroom();
    const auto landed = [&] {
        for (uint32_t layer = 0; layer < displayLayerCount; ++layer)
            if (renderer.layerItem(layer).linesUploaded)
                return !renderer.stagedUploadDue();
        return false;
    };
    // The viewport's own frames swap the buffers in, with no other change asking for one.
    EXPECT_TRUE(QTest::qWaitFor(landed, 60000));
    EXPECT_TRUE(staged) << "a frame ended with the fill running";
}

} // namespace
} // namespace velloran::app
