/*
 * Starts the warm-up with a software viewport's look-dev settings and watches its done callback.
 * Run to the end, it calls back once, on another thread, after two samples; destroyed right after
 * it starts, it makes no call.
 */
#include "app/viewport/GroomRenderer.h"
#include "app/viewport/LookdevShaderWarmup.h"

#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace velloran::app {
namespace {

// Look-dev as a CPU rasteriser's viewport draws it.
LookdevShaderWarmup::Look softwareViewportsLook() {
    GroomRenderer like;
    LookdevRenderer& lookdev = like.lookdev();
    lookdev.reducedFirstFrame = true;
    lookdev.sceneSampleCount = 1;
    lookdev.linesWhileMoving = true;
    lookdev.refineSliceMs = 35.0;
    return LookdevShaderWarmup::lookOf(like, QSize(200, 150));
}

TEST(LookdevShaderWarmupGl, ItDrawsTheFirstRefineSampleOnAThreadOfItsOwnAndSaysOnceWhenDone) {
    std::atomic<int> calls{0};
    std::atomic<bool> onWindowThread{false};
    QThread* const windowThread = QThread::currentThread();
    {
        LookdevShaderWarmup warmup(softwareViewportsLook(), [&] {
            // Stored before the count goes up, so a waiter that sees a call also sees which thread
            // made it.
            onWindowThread = QThread::currentThread() == windowThread;
            ++calls;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls.load() > 0; }, 60000));
        EXPECT_EQ(warmup.samples(), 2) << "the first sample and one refine sample";
    }
    // Read after the warm-up is destroyed, so a second call made up to then would count too.
    EXPECT_EQ(calls.load(), 1);
    EXPECT_FALSE(onWindowThread.load());
}

TEST(LookdevShaderWarmupGl, OneStoppedBeforeItIsDoneSaysNothing) {
    std::atomic<int> calls{0};
    {
        LookdevShaderWarmup warmup(softwareViewportsLook(), [&] { ++calls; });
    }
    EXPECT_EQ(calls.load(), 0);
}

} // namespace
} // namespace velloran::app
