/*
 * Checks how a session finds the Simulate nodes of its graph and manages their records. Targets
 * are ordered so that a node comes after those feeding it; each has a record with cached frames,
 * and a bake can stand in for these. Settings and inputs are condensed into hashes that tell
 * whether a bake or a step still fits. The tests build a graph as JSON text, let the session
 * create the records by a run or by asking for the targets, and then read records, statistics or
 * guides at a time.
 */
#include "session/GroomSession.h"

#include "SessionTestOperators.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "guides/GuideSet.h"
#include "simulation/BakedSimulation.h"
#include "simulation/tests/TestSimSolver.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace velloran {
namespace {

using sessiontest::graphText;
using sessiontest::groomOf;

// "g" (two guides) feeding each Simulate node named, each fed by the one before and given
// `extra` as its params (so the defaults unless told); the last is the output.
std::string plainChainOf(const std::vector<std::string>& names, const std::string& extra = "{}") {
    nlohmann::json nodes = nlohmann::json::array();
    nlohmann::json connections = nlohmann::json::array();
    nodes.push_back({{"name", "g"}, {"type", "SessionTestGuides"}, {"params", {{"count", 2}}}});
    // Holds the node that feeds the next one. After the loop it is the last name, or "g" if no
    // names were given, and becomes the output.
    std::string previous = "g";
    for (const std::string& name : names) {
        nodes.push_back(
            {{"name", name}, {"type", "Simulate"}, {"params", nlohmann::json::parse(extra)}});
        connections.push_back({{"from", previous}, {"to", name}, {"input", "guides"}});
        previous = name;
    }
    return graphText(nodes.dump(), connections.dump(), previous);
}

class GroomSessionSimulations : public ::testing::Test {
protected:
    test::TestSimSolverScope solver;
};

TEST_F(GroomSessionSimulations, TargetsFollowDepthThenName) {
    GroomSession chained(groomOf(plainChainOf({"b", "a"})));
    // "b" feeds "a", so depth decides and the names' own order does not.
    EXPECT_EQ(chained.simulationNodeNames(), (std::vector<std::string>{"b", "a"}));

    // "g" feeds the bypassed "x", then "b", then the output "top"; "a" hangs off "g" alone.
    const std::string nodes =
        R"([{"name":"g","type":"SessionTestGuides"},{"name":"b","type":"Simulate"},
            {"name":"a","type":"Simulate"},{"name":"x","type":"Simulate","bypass":true},
            {"name":"top","type":"Simulate"}])";
    const std::string independent =
        R"([{"from":"g","to":"x","input":"guides"},{"from":"x","to":"b","input":"guides"},
            {"from":"b","to":"top","input":"guides"},{"from":"g","to":"a","input":"guides"}])";
    GroomSession session(groomOf(graphText(nodes, independent, "top")));
    // "a" is not upstream of the output; naming it adds it. The bypassed "x" counts nowhere.
    EXPECT_EQ(session.simulationNodeNames(), (std::vector<std::string>{"b", "top"}));
    // "a" and "b" are both one step from "g", as the bypassed "x" between "g" and "b" adds no
    // depth. The tie is broken by name, and "top" follows as the deeper node.
    const auto targets = session.simulationTargets("a");
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0].first, "a");
    EXPECT_EQ(targets[1].first, "b");
    EXPECT_EQ(targets[2].first, "top");
    std::vector<std::string> listed;
    for (const SimulationStats& stats : session.simulateNodes())
        listed.push_back(stats.name);
    // Unlike the targets, this list includes the bypassed "x" and needs no node named to include
    // "a".
    EXPECT_EQ(listed, (std::vector<std::string>{"a", "b", "top", "x"}));
}

TEST_F(GroomSessionSimulations, NoLiveGraphListsNothing) {
    GroomSession session(groomOf(plainChainOf({"sim"})));
    // Without a live graph the queries answer with empty lists or a hash of 0, and a run returns a
    // message instead of throwing.
    session.dropGraphs("", "");
    EXPECT_TRUE(session.simulationTargets("").empty());
    EXPECT_TRUE(session.simulateNodes().empty());
    EXPECT_EQ(session.simulationSettingsHash("sim"), 0u);
    const SimulationResult result = session.simulate(3, nullptr);
    EXPECT_EQ(result.messages, (std::vector<std::string>{"the groom has no graph"}));
}

TEST_F(GroomSessionSimulations, FrameRateChangeDropsFrames) {
    GroomSession session(groomOf(plainChainOf({"sim"})));
    session.simulate(3, nullptr);
    const SessionSimulation& record = *session.simulations().at("sim");
    EXPECT_EQ(record.cache.frameCount(), 3u);
    // Setting the rate already in force must not cost the cached frames. At 25 every frame number
    // stands for another time, so all of them go.
    session.setFrameRate(24.0);
    EXPECT_EQ(record.cache.frameCount(), 3u);
    session.setFrameRate(25.0);
    EXPECT_EQ(record.cache.frameCount(), 0u);
}

TEST_F(GroomSessionSimulations, BakesServeTheirSpanWithHalfAFrameOfSlack) {
    GroomSession session(groomOf(plainChainOf({"sim"})));
    session.simulationsFor({});
    const uint64_t settingsHash = session.simulationSettingsHash("sim");
    ASSERT_NE(settingsHash, 0u);
    const auto frame = std::make_shared<const GuideSet>();
    const auto bakeOf = [&](uint64_t stamp) {
        auto bake = std::make_shared<BakedSimulation>();
        // The reader hands out the same empty guide set for any time; holding it by value keeps
        // the set alive as long as the bake.
        bake->frameReader = [frame](double) { return frame; };
        bake->startTime = 1.0;
        bake->endTime = 2.0;
        bake->key = stamp;
        bake->path = "bake.abc";
        return bake;
    };
    struct Case {
        uint64_t stamp;
        double time;
        bool used;
    };
    // Half a frame is 0.5 / 24, about 0.02083 s, so the bake serves from about 0.97917 to 2.02083
    // with the lower edge included: 0.9792 is in and 0.979 is out. A stamp of 0 fits any settings,
    // while another stamp has to equal the settings hash.
    const Case cases[] = {
        {0, 1.0 - 0.5 / 24.0, true},
        {0, 0.9792, true},
        {0, 2.0208, true},
        {0, 0.979, false},
        {0, 2.021, false},
        {settingsHash, 1.5, true},
        {settingsHash + 1, 1.5, false},
    };
    for (const Case& c : cases) {
        session.setBakedSimulation("sim", bakeOf(c.stamp));
        EXPECT_EQ(session.useBaked(*session.simulations().at("sim"), c.time), c.used)
            << c.stamp << " at " << c.time;
    }
    // The bake of the last case, with a stamp that does not match, is still set: it counts as
    // stale and not as baked, yet its span is listed, 1 s * 24 = 24 to 2 s * 24 = 48.
    const SimulationStats stale = session.simulateNodes().at(0);
    EXPECT_FALSE(stale.baked);
    EXPECT_TRUE(stale.bakeStale);
    EXPECT_EQ(stale.bakedFirst, 24);
    EXPECT_EQ(stale.bakedLast, 48);
    EXPECT_EQ(stale.bakedFile, "bake.abc");
    // A stale bake cannot serve its frames, so they must be simulated in order. With a fitting
    // bake frames 24 to 48 can be read in any order, but a range from frame 20, at about 0.83 s,
    // starts before the bake.
    EXPECT_TRUE(session.needsFrameOrder("", 24, 48));
    session.setBakedSimulation("sim", bakeOf(0));
    EXPECT_FALSE(session.needsFrameOrder("", 24, 48));
    EXPECT_TRUE(session.needsFrameOrder("", 20, 48));
    session.setBakedSimulation("sim", nullptr);
    EXPECT_EQ(session.bakedSimulation("sim"), nullptr);
}

TEST_F(GroomSessionSimulations, InputsKeyFollowsWhatTheSimulationConsumes) {
    // Builds a new session for each set of values and returns the key of its simulation inputs.
    // Keys are compared across sessions, so they may depend on the content alone and not on
    // addresses or revisions.
    const auto keyOf = [](double colliderZ, double friction, double waterZ, double damping) {
        const nlohmann::json nodes = {
            {{"name", "g"}, {"type", "SessionTestGuides"}},
            {{"name", "c"},
             {"type", "ColliderMesh"},
             {"params", {{"z", colliderZ}, {"friction", friction}}}},
            {{"name", "w"}, {"type", "ColliderMesh"}, {"params", {{"z", waterZ}}}},
            {{"name", "f"}, {"type", "SessionTestConstant"}, {"params", {{"value", damping}}}},
            {{"name", "sim"}, {"type", "Simulate"}, {"paramInputs", {"damping"}}}};
        const nlohmann::json connections = {{{"from", "g"}, {"to", "sim"}, {"input", "guides"}},
                                            {{"from", "c"}, {"to", "sim"}, {"input", "collider"}},
                                            {{"from", "w"}, {"to", "sim"}, {"input", "water"}},
                                            {{"from", "f"}, {"to", "sim"}, {"input", "damping"}}};
        GroomSession session(groomOf(graphText(nodes.dump(), connections.dump(), "sim")));
        const std::vector<SimulationTarget> targets = session.simulationsFor({});
        GraphInputs inputs;
        session.setGraphInputs(inputs);
        uint64_t key = 0;
        const SimInputs simInputs =
            session.simInputs(targets.at(0), session.simulationContext(0.0, inputs), &key);
        // Both "c" and "w" are collider meshes, but the input they are connected to decides: one
        // lands among the colliders, the other is the water.
        EXPECT_EQ(simInputs.colliders.size(), 1u);
        EXPECT_NE(simInputs.water, nullptr);
        EXPECT_NE(simInputs.maps, nullptr);
        return key;
    };
    const uint64_t base = keyOf(0.0, -1.0, 0.0, 0.2);
    EXPECT_NE(keyOf(1.0, -1.0, 0.0, 0.2), base);
    EXPECT_NE(keyOf(0.0, -1.0, 1.0, 0.2), base);
    EXPECT_NE(keyOf(0.0, -1.0, 0.0, 0.3), base);
    EXPECT_NE(keyOf(0.0, 0.5, 0.0, 0.2), base);
    // Negative frictions are one and the same to the simulation: -2 gives the key of -1, while 0.5
    // above gives another.
    EXPECT_EQ(keyOf(0.0, -2.0, 0.0, 0.2), base);
}

TEST_F(GroomSessionSimulations, ShownGuidesBlendCachedFrames) {
    GroomSession session(groomOf(plainChainOf({"sim"})));
    session.simulate(5, nullptr);
    // This reference is used to the end of the test, so the record has to stay in place while its
    // node leaves the graph and comes back.
    const SessionSimulation& record = *session.simulations().at("sim");
    const auto [whole, wholeKey] = session.simulatedGuidesAt(record, 3.0 / 24.0);
    ASSERT_NE(whole, nullptr);
    // On a whole frame the cached object is handed out without a copy, and its key is the stamp of
    // that frame.
    EXPECT_EQ(whole, session.simulationFrames("sim", 3));
    EXPECT_EQ(wholeKey, record.cache.frameStamp(3));
    const auto [between, betweenKey] = session.simulatedGuidesAt(record, 3.5 / 24.0);
    ASSERT_NE(between, nullptr);
    // Frame 3 stands at 0.2 and frame 4 at 0.3, which blend to 0.25; the key differs because these
    // are not the guides of either frame.
    EXPECT_NEAR(between->guides[0].points[1].y, 0.25f, 1e-6f);
    EXPECT_NE(betweenKey, wholeKey);
    const auto [last, lastKey] = session.simulatedGuidesAt(record, 5.5 / 24.0);
    // There is no frame 6 to blend with, so frame 5 is held.
    EXPECT_EQ(last, session.simulationFrames("sim", 5));
    // Nothing is shown before frame 1, a whole frame after the last cached one, or for a time that
    // is no number.
    for (double time : {0.5 / 24.0, 6.0 / 24.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(session.simulatedGuidesAt(record, time).first, nullptr) << time;
    session.setGraphText(plainChainOf({"renamed"}));
    // Asking for the targets is what brings the records in line with the new graph and drops the
    // frames of a node that is gone.
    session.simulationsFor({});
    EXPECT_EQ(record.cache.frameCount(), 0u) << "its node left the graph";
    session.setGraphText(plainChainOf({"sim"}));
    session.simulate(5, nullptr);
    // A name clears just its own simulation, while the empty name clears this one too.
    session.clearSimulations("other");
    EXPECT_EQ(record.cache.frameCount(), 5u);
    session.clearSimulations("");
    EXPECT_EQ(record.cache.frameCount(), 0u);
}

} // namespace
} // namespace velloran
