/*
 * Bakes simulated frames of a session to an Alembic file and checks the error texts, the samples
 * read back and what is left on disk after a failure. A test first simulates the graph of
 * simulateGraph, since a bake takes only frames the session already holds, then writes into the
 * test folder. What it reads back is compared with session.simulationFrames or with the file's
 * earlier bytes. A change of solver has to come before the session is made and simulated.
 */
#include "session/bakeSimulationCache.h"

#include "SessionTestOperators.h"
#include "guides/GuideSet.h"
#include "session/GroomSession.h"
#include "simulation/BakedSimulation.h"
#include "simulation/readSimulationCache.h"
#include "simulation/tests/TestSimSolver.h"
#include "strands/frameRate.h"
#include "strands/replaceFile.h"
#include "testing/TestFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velloran {
namespace {

using sessiontest::graphText;
using sessiontest::groomOf;

// "g" (two guides) feeding the Simulate node "S".
std::string simulateGraph() {
    nlohmann::json nodes = nlohmann::json::array();
    nodes.push_back({{"name", "g"}, {"type", "SessionTestGuides"}, {"params", {{"count", 2}}}});
    nodes.push_back({{"name", "S"}, {"type", "Simulate"}, {"params", nlohmann::json::object()}});
    const nlohmann::json connections =
        nlohmann::json::array({{{"from", "g"}, {"to", "S"}, {"input", "guides"}}});
    return graphText(nodes.dump(), connections.dump(), "S");
}

// The test solver whose first guide carries a wetness of 0.25 per point.
class FirstGuideWet : public test::TestSimSolver {
public:
    // The base class hands out const guides, so the wetness goes onto a copy. The second guide
    // stays without the attribute, which lets the read-back test see what a bake does when only
    // some guides carry it.
    std::shared_ptr<const GuideSet> currentGuides() const override {
        auto guides = std::make_shared<GuideSet>(*TestSimSolver::currentGuides());
        Guide& first = guides->guides.front();
        first.pointAttributes["wetness"].assign(first.points.size(), 0.25f);
        return guides;
    }
    // Clones as the derived type, so that a copied solver still adds the wetness.
    std::unique_ptr<SimSolver> clone() const override {
        return std::make_unique<FirstGuideWet>(*this);
    }
};

class bakeSimulationCacheTest : public ::testing::Test {
protected:
    // Every cache made from here on gets the solver of `wet`.
    void useSolver(bool wet) {
        // False leaves the factory as it is and does not undo an earlier true, so a test that
        // needs both solvers has to run the dry case first.
        if (wet)
            setSimSolverFactory([] { return std::make_unique<FirstGuideWet>(); });
    }

    std::string scratchPath(const std::string& name) const {
        return (test::testFolder() / name).string();
    }

    // gtest makes a new fixture for each test, so this scope begins and ends with one test.
    test::TestSimSolverScope solver;
};

// Gives the message of a std::runtime_error, or an empty text when `f` returns normally. An
// exception of another type passes through and fails the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// Binary mode keeps the bytes free of newline translation. A file that can't be opened also reads
// as empty, so a caller has to rule that out before comparing.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(bakeSimulationCacheTest, RangeErrorsComeBeforeAnyFile) {
    GroomSession session(groomOf(simulateGraph()));
    session.simulate(6, nullptr);
    const std::string path = scratchPath("S.abc");
    EXPECT_EQ(errorOf([&] { bakeSimulationCache(session, "S", path, 5, 3); }),
              "bake S: no frames (5 to 3)");
    // Frames up to 6 exist, so the range 2 to 9 first fails at 7, while the hint names 9, the end
    // of the range asked for.
    EXPECT_EQ(errorOf([&] { bakeSimulationCache(session, "S", path, 2, 9); }),
              "bake S: frame 7 is not simulated (Simulate Range to 9 first)");
    // A node the graph lacks has no error of its own: it has no simulated frames, so the first
    // frame of the range is reported.
    EXPECT_EQ(errorOf([&] { bakeSimulationCache(session, "other", path, 1, 1); }),
              "bake other: frame 1 is not simulated (Simulate Range to 1 first)");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(temporarySiblings(path).empty());
}

TEST_F(bakeSimulationCacheTest, BakesReadBackWithIdsPointsAndWetness) {
    for (const bool wet : {false, true}) {
        SCOPED_TRACE(wet ? "first guide wet" : "dry");
        useSolver(wet);
        GroomSession session(groomOf(simulateGraph()));
        session.simulate(5, nullptr);
        const std::string path = scratchPath(wet ? "wet.abc" : "dry.abc");
        std::vector<std::pair<int32_t, int32_t>> progress;
        // Both ends count: frames 2, 3 and 4 make 4 - 2 + 1 = 3 samples, with one progress call
        // for each, its count starting at 1.
        EXPECT_EQ(bakeSimulationCache(
                      session, "S", path, 2, 4,
                      [&](int32_t done, int32_t total) { progress.emplace_back(done, total); }),
                  3);
        EXPECT_EQ(progress, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {2, 3}, {3, 3}}));
        const auto bake = readSimulationCache(path, "", 0);
        const double fps = session.frameRate();
        EXPECT_NEAR(bake->startTime, framesToSeconds(2, fps), 1e-9);
        EXPECT_NEAR(bake->endTime, framesToSeconds(4, fps), 1e-9);
        const auto cached = session.simulationFrames("S", 3);
        const auto read = bake->frameReader(framesToSeconds(3, fps));
        ASSERT_EQ(read->guides.size(), cached->guides.size());
        for (std::size_t g = 0; g < read->guides.size(); ++g) {
            const Guide& guide = read->guides[g];
            EXPECT_EQ(guide.id, cached->guides[g].id);
            EXPECT_EQ(guide.points, cached->guides[g].points);
            const auto wetness = guide.pointAttributes.find("wetness");
            // This must stop the test on a mismatch, because the wet branch below dereferences the
            // iterator.
            ASSERT_EQ(wetness != guide.pointAttributes.end(), wet);
            // Only guide 0 had wetness in the cache, yet guide 1 reads back with zeros: once one
            // guide carries the attribute, the others get it too.
            if (wet) {
                EXPECT_EQ(wetness->second,
                          std::vector<float>(guide.points.size(), g == 0 ? 0.25f : 0.0f));
            }
        }
        // Halfway between two samples the points are interpolated.
        const auto next = session.simulationFrames("S", 4);
        const auto halfway = bake->frameReader(framesToSeconds(3.5, fps));
        const Vec3f a = cached->guides[0].points.back();
        const Vec3f b = next->guides[0].points.back();
        EXPECT_NEAR(halfway->guides[0].points.back().y, (a.y + b.y) * 0.5f, 1e-6f);
        // Without movement between frames 3 and 4 the halfway check would pass even if nothing
        // were interpolated.
        EXPECT_NE(a.y, b.y);
    }
}

TEST_F(bakeSimulationCacheTest, OneFrameIsOneSample) {
    GroomSession session(groomOf(simulateGraph()));
    session.simulate(3, nullptr);
    const std::string path = scratchPath("one.abc");
    EXPECT_EQ(bakeSimulationCache(session, "S", path, 3, 3), 1);
    const auto bake = readSimulationCache(path, "S", 7);
    EXPECT_EQ(bake->key, 7u);
    // The reader reports no range for a single sample, so the bake serves every time.
    const auto cached = session.simulationFrames("S", 3);
    for (const double time : {framesToSeconds(3, session.frameRate()), 10.0})
        EXPECT_EQ(bake->frameReader(time)->guides[1].points, cached->guides[1].points) << time;
}

TEST_F(bakeSimulationCacheTest, AFailureMidBakeKeepsTheOldBake) {
    GroomSession session(groomOf(simulateGraph()));
    session.simulate(4, nullptr);
    const std::string path = scratchPath("kept.abc");
    bakeSimulationCache(session, "S", path, 1, 1);
    const std::string before = contentsOf(path);
    ASSERT_FALSE(before.empty());
    // The callback throws after the second of three samples, so the bake is abandoned partway, and
    // its exception must reach the caller with its text unchanged.
    EXPECT_EQ(errorOf([&] {
                  bakeSimulationCache(session, "S", path, 1, 3, [](int32_t done, int32_t) {
                      if (done == 2)
                          throw std::runtime_error("stopped");
                  });
              }),
              "stopped");
    // Identical bytes show that the unfinished bake never touched the old file.
    EXPECT_EQ(contentsOf(path), before);
    EXPECT_TRUE(temporarySiblings(path).empty());
}

} // namespace
} // namespace velloran
