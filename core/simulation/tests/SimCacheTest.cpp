/*
 * Drives a SimCache through start, step, configure, clear and fork on a test solver, and checks
 * what it stores for each frame: guides, input key and stamp. The order of calls matters: start
 * lays down the first frame, step adds frames after the last one, and a configure with other
 * settings empties the cache. inputsOf builds the guides for both start and step, which must agree
 * in guide and point counts.
 */
#include "simulation/SimCache.h"

#include "TestSimSolver.h"
#include "guides/GuideSet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran {
namespace {

// Guide g gets id g + 1 and its points at (g, p, 0), so with the default three points a tip rests
// at y 2. Equal arguments give equal guides, which lets a step pass inputs that match its start.
SimInputs inputsOf(std::size_t guideCount, std::size_t points = 3) {
    auto guides = std::make_shared<GuideSet>();
    for (std::size_t g = 0; g < guideCount; ++g) {
        std::vector<Vec3f> line;
        for (std::size_t p = 0; p < points; ++p)
            line.push_back({static_cast<float>(g), static_cast<float>(p), 0.0f});
        guides->addGuide(g + 1, line);
    }
    SimInputs inputs;
    inputs.guides = guides;
    return inputs;
}

class SimCacheTest : public ::testing::Test {
protected:
    test::TestSimSolverScope solver;
};

TEST_F(SimCacheTest, StartAndStepStoreFramesWithTheKeyOnTheLastOnly) {
    SimCache cache;
    cache.configure(SimSettings{}, 24.0);
    EXPECT_EQ(cache.lastFrame(), 0);
    EXPECT_TRUE(cache.cachedRanges().empty());
    cache.start(inputsOf(2), 11);
    EXPECT_EQ(cache.lastFrame(), 1);
    EXPECT_EQ(cache.frameInputKey(1), 11u);
    // Three frames on from frame 1 fill 2, 3 and 4. The key 22 belongs to the inputs reached at
    // frame 4, so the frames between report 0.
    ASSERT_TRUE(cache.step(inputsOf(2), 22, 3));
    EXPECT_EQ(cache.lastFrame(), 4);
    EXPECT_EQ(cache.frameInputKey(2), 0u);
    EXPECT_EQ(cache.frameInputKey(3), 0u);
    EXPECT_EQ(cache.frameInputKey(4), 22u);
    EXPECT_FLOAT_EQ(cache.guidesAt(4)->guides[0].points[2].y, 2.3f);
    EXPECT_FLOAT_EQ(cache.guidesAt(4)->guides[0].points[0].y, 0.0f);
    EXPECT_EQ(cache.cachedRanges(), (std::vector<std::pair<int32_t, int32_t>>{{1, 4}}));
    // 4 frames of 2 guides at 224 + 36 bytes each, 2080 in all; the 36 is three points of three
    // floats.
    EXPECT_EQ(cache.memoryBytes(), 4u * 2u * (224u + 12u * 3u));
    // Frames outside 1 to 4 answer null or 0. A key of 0 is no proof that a frame is missing, as
    // frames 2 and 3 give it too.
    for (int32_t frame : {0, 5}) {
        EXPECT_EQ(cache.guidesAt(frame), nullptr);
        EXPECT_EQ(cache.frameStamp(frame), 0u);
        EXPECT_EQ(cache.frameInputKey(frame), 0u);
    }
}

TEST_F(SimCacheTest, StepOfZeroFramesStepsOne) {
    SimCache cache;
    cache.start(inputsOf(1), 1);
    ASSERT_TRUE(cache.step(inputsOf(1), 2, 0));
    EXPECT_EQ(cache.lastFrame(), 2);
}

TEST_F(SimCacheTest, StepClearsAndFailsWithoutAStartOrWithOtherGuides) {
    SimCache unstarted;
    EXPECT_FALSE(unstarted.step(inputsOf(1), 1, 1));
    SimCache cache;
    cache.start(inputsOf(2), 1);
    EXPECT_FALSE(cache.step(inputsOf(3), 1, 1));
    EXPECT_EQ(cache.frameCount(), 0u);
    cache.start(inputsOf(2), 1);
    EXPECT_FALSE(cache.step(inputsOf(2, 4), 1, 1));
    EXPECT_EQ(cache.frameCount(), 0u);
}

TEST_F(SimCacheTest, ConfigureClearsOnlyOnAnotherHashOrRate) {
    SimCache cache;
    // A rate of 0 becomes 24, so the later configure at 24.0 counts as the same rate and, as live
    // stays out of the hash, keeps the frame.
    cache.configure(SimSettings{}, 0.0);
    EXPECT_EQ(cache.framesPerSecond(), 24.0);
    cache.start(inputsOf(1), 1);
    SimSettings cached;
    cached.live = false;
    cache.configure(cached, 24.0);
    EXPECT_EQ(cache.frameCount(), 1u);
    cache.configure(cached, 25.0);
    EXPECT_EQ(cache.frameCount(), 0u);
    cache.start(inputsOf(1), 1);
    SimSettings bent;
    bent.bend = 0.9f;
    cache.configure(bent, 25.0);
    EXPECT_EQ(cache.frameCount(), 0u);
}

TEST_F(SimCacheTest, StampsOfTwoCachesNeverRepeat) {
    SimCache a;
    SimCache b;
    a.start(inputsOf(1), 1);
    // Both caches make the same calls, so a counter kept in each cache would hand out equal
    // stamps.
    b.start(inputsOf(1), 1);
    a.step(inputsOf(1), 1, 1);
    b.step(inputsOf(1), 1, 1);
    const uint64_t stamps[] = {a.frameStamp(1), a.frameStamp(2), b.frameStamp(1), b.frameStamp(2)};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = i + 1; j < 4; ++j)
            EXPECT_NE(stamps[i], stamps[j]) << i << " " << j;
}

TEST_F(SimCacheTest, RangesSplitAtGaps) {
    SimCache cache;
    cache.start(inputsOf(1), 1);
    cache.step(inputsOf(1), 1, 2);
    EXPECT_EQ(cache.cachedRanges(), (std::vector<std::pair<int32_t, int32_t>>{{1, 3}}));
    EXPECT_EQ(simCacheKey("hair"), "sim:hair");
}

TEST_F(SimCacheTest, AForkStepsApartAndEveryChangeMovesTheRevision) {
    SimCache cache;
    cache.configure(SimSettings{}, 24.0);
    std::vector<uint64_t> revisions{cache.revision()};
    // Fails if the current revision was seen at any earlier point, not just the last one, then
    // records it for later checks.
    const auto changed = [&](const char* what) {
        EXPECT_EQ(std::count(revisions.begin(), revisions.end(), cache.revision()), 0) << what;
        revisions.push_back(cache.revision());
    };
    cache.start(inputsOf(2), 1);
    changed("start");
    ASSERT_TRUE(cache.step(inputsOf(2), 2, 1));
    changed("step");
    cache.configure(SimSettings{}, 24.0);
    EXPECT_EQ(cache.revision(), revisions.back()) << "the same settings change nothing";

    const std::unique_ptr<SimCache> fork = cache.fork();
    ASSERT_NE(fork, nullptr);
    EXPECT_EQ(fork->revision(), cache.revision());
    // The same pointer: a fork shares the frames already stored.
    EXPECT_EQ(fork->guidesAt(2), cache.guidesAt(2));
    ASSERT_TRUE(fork->step(inputsOf(2), 3, 1));
    EXPECT_NE(fork->revision(), cache.revision());
    EXPECT_FALSE(cache.hasFrame(3)) << "the fork's step stays in the fork";
    // Given the same inputs, the original reaches the same tip as the fork, so stepping the fork
    // did not disturb its solver state.
    ASSERT_TRUE(cache.step(inputsOf(2), 3, 1));
    EXPECT_EQ(fork->guidesAt(3)->guides[0].points[2].y, cache.guidesAt(3)->guides[0].points[2].y);
    EXPECT_NE(fork->frameStamp(3), cache.frameStamp(3));
    changed("step after the fork");

    cache.clear();
    changed("clear");
    SimSettings other;
    other.startFrame = 5;
    cache.configure(other, 24.0);
    changed("other settings");
    EXPECT_FALSE(cache.step(inputsOf(3), 4, 1)) << "other guides than the started ones";
    changed("a failed step");
}

// A solver that cannot be copied leaves its cache unforked.
TEST_F(SimCacheTest, AForkNeedsASolverThatCopies) {
    setSimSolverFactory([] { return std::make_unique<test::UncopiedTestSimSolver>(); });
    SimCache cache;
    cache.start(inputsOf(1), 1);
    EXPECT_EQ(cache.fork(), nullptr);
}

} // namespace
} // namespace velloran
