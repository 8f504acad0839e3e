/*
 * Checks that destroying a renderer during a hair build waits for the build thread before it lets
 * go of its surfaces. A gate holds the build open while a second thread destroys the renderer, and
 * a weak pointer tells whether the surface was still there when the build ended.
 */
#include "app/lookdev/renderer/LookdevRenderer.h"

#include "LookdevRendererTestAccess.h"
#include "app/lookdev/HairBuildRunner.h"
#include "app/lookdev/Surface.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace velloran::app {
namespace {

TEST(ConcurrentLookdevRenderer, DestroyingItJoinsTheBuildBeforeReleasingAnything) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::promise<void> entered;
    std::weak_ptr<const Surface> surface;
    std::atomic<bool> surfaceAliveAtTheEnd{false};
    std::atomic<bool> buildEnded{false};
    auto slowBuild = [&](const StrandSet& strands, const ScalpMesh* scalp) {
        entered.set_value();
        opened.wait();
        HairBuffers buffers = buildHairBuffers(strands, scalp);
        // Only the renderer holds the surface: alive here, it has not been released yet.
        surfaceAliveAtTheEnd = !surface.expired();
        buildEnded = true;
        return buffers;
    };
    auto renderer = std::make_unique<LookdevRenderer>(std::make_unique<HairBuildRunner>(
        slowBuild, [](std::function<void()> work) { return std::thread(std::move(work)); }));
    {
        // The block drops this local pointer at its end, which leaves the renderer as the sole
        // owner the weak pointer can observe.
        auto shared = std::make_shared<const Surface>();
        surface = shared;
        renderer->setSurfaces({shared});
    }
    auto hair = std::make_shared<const StrandSet>(testkit::indexedStrands({3, 2, 4}));
    ASSERT_TRUE(LookdevRendererTestAccess(*renderer).builds().start(hair, nullptr, 1));
    // Without this wait the destruction could begin before the build function runs, and the test
    // would not meet a running build.
    entered.get_future().wait();

    // The destructor blocks until the gate opens, so it needs a thread of its own; on this one it
    // would never return.
    std::future<void> destroyed = std::async(std::launch::async, [&renderer] { renderer.reset(); });
    EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_FALSE(buildEnded);
    gate.set_value();
    destroyed.get();
    EXPECT_TRUE(buildEnded);
    EXPECT_TRUE(surfaceAliveAtTheEnd);
    EXPECT_TRUE(surface.expired());
}

} // namespace
} // namespace velloran::app
