/*
 * Tests how hair buffers are built on a worker thread and handed back to the thread that asked for
 * them. The caller starts a build for a version and polls take(), which answers wait, result or
 * none; none means that there is nothing to use. Most tests inject a build function or a thread
 * starter, so that a build can be held at a gate, made to throw or kept from starting. Use counts
 * of the hair show whether a worker still holds it.
 */
#include "app/lookdev/HairBuildRunner.h"

#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

namespace velloran::app {
namespace {

// Each call gives a new set with a single owner, so a use count of 1 later on means that the
// runner holds no reference.
std::shared_ptr<const StrandSet> smallHair() {
    return std::make_shared<const StrandSet>(testkit::indexedStrands({3, 2, 4}));
}

// The take after the build has finished: polls while it runs.
HairBuildTake takeWhenDone(HairBuildRunner& runner, uint64_t version) {
    // There is no time limit, so a gated build must have its gate opened before this is called, or
    // the loop never ends.
    for (;;) {
        HairBuildTake take = runner.take(version, true);
        if (take.answer != HairBuildAnswer::wait)
            return take;
        std::this_thread::yield();
    }
}

// A build that waits for the test to open its gate, counting the builds that ran.
struct GatedBuild {
    std::promise<void> gate;
    // Shared, because each build waits on it and a second build must find it open as well. It is
    // made from gate, which therefore has to be declared first.
    std::shared_future<void> opened = gate.get_future().share();
    std::promise<void> entered;
    std::atomic<int> builds{0};
    std::atomic<bool> finished{false};

    HairBuildRunner::BuildFunction function() {
        // The function keeps a pointer to this object. The tests declare the GatedBuild before the
        // runner, so the runner is destroyed first and joins its worker while the gate still
        // exists.
        return [this](const StrandSet& strands, const ScalpMesh* scalp) {
            // Only the first build reports its entry, since setting a promise twice throws.
            if (builds.fetch_add(1) == 0)
                entered.set_value();
            opened.wait();
            HairBuffers b = buildHairBuffers(strands, scalp);
            finished = true;
            return b;
        };
    }
};

HairBuildRunner::ThreadStart plainThreads() {
    return [](std::function<void()> work) { return std::thread(std::move(work)); };
}

TEST(ConcurrentHairBuildRunner, HandsTheBuffersOverOnceAndJoins) {
    HairBuildRunner runner;
    auto hair = smallHair();
    EXPECT_TRUE(runner.start(hair, nullptr, 7));
    const HairBuildTake take = takeWhenDone(runner, 7);
    ASSERT_EQ(take.answer, HairBuildAnswer::result);
    ASSERT_NE(take.buffers, nullptr);
    const HairBuffers serial = buildHairBuffers(*hair, nullptr);
    EXPECT_EQ(take.buffers->pointTexels, serial.pointTexels);
    EXPECT_EQ(take.buffers->strandTexels, serial.strandTexels);
    EXPECT_EQ(take.buffers->stripIndices, serial.stripIndices);
    // The worker has ended and let go of the hair.
    EXPECT_EQ(hair.use_count(), 1);
    EXPECT_FALSE(runner.running());
    // The result was moved out by the first take, so the same version has nothing more to give.
    EXPECT_EQ(runner.take(7, true).answer, HairBuildAnswer::none);
}

TEST(ConcurrentHairBuildRunner, StartsNoSecondBuildWhileOneRuns) {
    GatedBuild gated;
    HairBuildRunner runner(gated.function(), plainThreads());
    auto hair = smallHair();
    ASSERT_TRUE(runner.start(hair, nullptr, 1));
    // From here on the worker is known to be inside the build and held there, so the answers below
    // do not depend on timing.
    gated.entered.get_future().wait();
    EXPECT_TRUE(runner.running());
    // A refused start leaves the running build in place: version 1 still gives its result below.
    EXPECT_FALSE(runner.start(smallHair(), nullptr, 2));
    EXPECT_EQ(runner.take(1, true).answer, HairBuildAnswer::wait);
    gated.gate.set_value();
    const HairBuildTake take = takeWhenDone(runner, 1);
    EXPECT_EQ(take.answer, HairBuildAnswer::result);
    EXPECT_EQ(gated.builds.load(), 1);
}

TEST(ConcurrentHairBuildRunner, DropsAStaleBuildUnused) {
    const struct {
        const char* name;
        uint64_t takenVersion;
        bool texturesExist;
        // Dropped first: its hair belonged to a groom now gone.
        bool dropped;
    } cases[] = {{"newer hair arrived", 2, true, false},
                 {"no textures yet", 1, false, false},
                 {"dropped, the same version asked for", 1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GatedBuild gated;
        HairBuildRunner runner(gated.function(), plainThreads());
        ASSERT_TRUE(runner.start(smallHair(), nullptr, 1));
        gated.entered.get_future().wait();
        if (c.dropped)
            runner.drop();
        // No result: the caller builds the new hair on its own thread.
        EXPECT_EQ(runner.take(c.takenVersion, c.texturesExist).answer, HairBuildAnswer::none);
        // The worker is still held at the gate. The runner has given its build up, which is not
        // the same as the thread having ended.
        EXPECT_FALSE(runner.running());
        // Must come before the next start, which joins the old worker and would otherwise wait for
        // it forever.
        gated.gate.set_value();
        // The next start joins the stale worker and builds again.
        ASSERT_TRUE(runner.start(smallHair(), nullptr, 2));
        EXPECT_EQ(takeWhenDone(runner, 2).answer, HairBuildAnswer::result);
        // The stale build ran to its end and was thrown away; the second went straight through the
        // open gate.
        EXPECT_EQ(gated.builds.load(), 2);
    }
}

TEST(ConcurrentHairBuildRunner, DestructionJoinsARunningBuild) {
    GatedBuild gated;
    auto hair = smallHair();
    auto runner = std::make_unique<HairBuildRunner>(gated.function(), plainThreads());
    ASSERT_TRUE(runner->start(hair, nullptr, 1));
    gated.entered.get_future().wait();
    // The reset below blocks this thread until the worker ends, so another thread has to open the
    // gate. The delay gives the destructor time to reach its join while the build is still held.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gated.gate.set_value();
    });
    runner.reset();
    // Set at the end of the build, so it is true here only if the destructor waited for it.
    EXPECT_TRUE(gated.finished.load());
    EXPECT_EQ(hair.use_count(), 1);
    // The opener uses gated and must end before that goes out of scope.
    opener.join();
}

TEST(ConcurrentHairBuildRunner, AFailedBuildGivesNoResult) {
    std::atomic<int> builds{0};
    HairBuildRunner runner(
        [&](const StrandSet& strands, const ScalpMesh* scalp) {
            // Only the first build throws. An exception that left the worker's thread function
            // would end the whole program, so the runner has to catch it and answer none.
            if (builds.fetch_add(1) == 0)
                throw std::bad_alloc();
            return buildHairBuffers(strands, scalp);
        },
        plainThreads());
    ASSERT_TRUE(runner.start(smallHair(), nullptr, 3));
    EXPECT_EQ(takeWhenDone(runner, 3).answer, HairBuildAnswer::none);
    EXPECT_FALSE(runner.running());
    // The failure ended that build only.
    ASSERT_TRUE(runner.start(smallHair(), nullptr, 4));
    EXPECT_EQ(takeWhenDone(runner, 4).answer, HairBuildAnswer::result);
}

TEST(ConcurrentHairBuildRunner, AThreadThatCannotStartRunsNoBuild) {
    std::atomic<int> builds{0};
    HairBuildRunner runner(
        [&](const StrandSet& strands, const ScalpMesh* scalp) {
            ++builds;
            return buildHairBuffers(strands, scalp);
        },
        [](std::function<void()>) -> std::thread {
            // The error std::thread itself throws when the system has no thread to give.
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        });
    EXPECT_FALSE(runner.start(smallHair(), nullptr, 1));
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(runner.take(1, true).answer, HairBuildAnswer::none);
    // The build must not fall back to running on the calling thread either.
    EXPECT_EQ(builds.load(), 0);
    EXPECT_FALSE(runner.start(nullptr, nullptr, 2)) << "no hair, no build";
}

// Builds of a large groom against rapid new hair and a runner destroyed mid-build: clean under
// ThreadSanitizer.
TEST(ConcurrentHairBuildRunner, RapidStartsAndDestructionDuringALargeBuild) {
    auto hair = std::make_shared<StrandSet>();
    // 100,000 strands of 4 points give the 400,000 points checked below.
    hair->resetUniform(100000, 4);
    std::vector<Vec3f>& points = hair->points.mutate(hair->arrayMutex);
    // Strand s runs along x from 0 to 3 at y = s: point 6 is (2, 1, 0).
    for (std::size_t p = 0; p < points.size(); ++p)
        points[p] = {static_cast<float>(p % 4), static_cast<float>(p / 4), 0.0f};
    const std::shared_ptr<const StrandSet> shared = hair;
    const auto scalp =
        std::make_shared<const ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                          std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    {
        HairBuildRunner runner;
        EXPECT_TRUE(runner.start(shared, scalp, 1));
        for (uint64_t version = 1; version <= 10; ++version) {
            // Version 1 was started above. The result of start is ignored, because it may be
            // refused while an earlier build is still running.
            if (version > 1)
                runner.start(shared, scalp, version);
            // Versions 3, 6 and 9 are taken as if no textures existed, which drops their builds.
            // Nothing waits here, so which versions give a result differs from run to run, and the
            // buffers are checked only when there is one.
            const HairBuildTake take = runner.take(version, version % 3 != 0);
            if (take.answer == HairBuildAnswer::result) {
                EXPECT_EQ(take.buffers->pointCount, 400000u);
            }
        }
        // Leaves a build that may still be running when the closing brace destroys the runner.
        runner.start(shared, scalp, 11);
    }
    // The two owners left are hair and shared, both in this test.
    EXPECT_EQ(shared.use_count(), 2) << "the workers let go of the hair";
}

} // namespace
} // namespace velloran::app
