/*
 * Checks the statistics a session hands out and the JSON text made from them. Sessions are built
 * from small graph texts, and stats() is read before and after evaluateFrame, so the figures can
 * be traced to the graph's node parameters. The JSON test needs no session: it fills the struct by
 * hand, which allows the whole text to be compared exactly. The last test asks the session itself
 * which node types its graph holds, with no evaluation first.
 */
#include "session/GroomSession.h"

#include "SessionTestOperators.h"
#include "session/GroomStats.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using sessiontest::chainText;
using sessiontest::graphText;
using sessiontest::groomOf;

TEST(GroomSessionStats, ANeverEvaluatedSessionCountsNothing) {
    GroomSession session(groomOf(chainText()));
    const GroomStats stats = session.stats();
    // No evaluateFrame has run, so stats() has no result to draw on and must still return a struct
    // of zeros and empty containers.
    EXPECT_EQ(stats.view, "");
    EXPECT_EQ(stats.strands, 0u);
    EXPECT_EQ(stats.points, 0u);
    EXPECT_EQ(stats.cards, 0u);
    EXPECT_TRUE(stats.simulations.empty());
    EXPECT_FALSE(stats.strokeDocument);
    const std::string json = statsJson(stats);
    // Objects without content are written out rather than left away, so a reader of the JSON can
    // look these keys up without testing for them.
    EXPECT_NE(json.find(R"("scalpHistory":{"frames":0,"reads":0})"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("simulations":{})"), std::string::npos) << json;
}

TEST(GroomSessionStats, JsonKeysInByteOrder) {
    GroomStats stats;
    stats.view = "b";
    stats.strands = 2;
    // The values are positional: 3 cards, 6 triangles, 1 texture, 0 feathers, stale. The JSON
    // lists the same values by key, so swapping two members of the struct shows up below.
    stats.cardNodes["cards"] = {3, 6, 1, 0, true};
    stats.times["a"] = 1.5;
    stats.runs["a"] = "full";
    SimulationStats simulation;
    simulation.name = "sim";
    simulation.ranges = {{1, 3}};
    simulation.frames = 3;
    stats.simulations.push_back(simulation);
    // Byte order puts capitals before small letters, so "cardTriangles" precedes "cards": they
    // differ at the fifth character, where T sorts before s. The text also pins the defaults of
    // fields not set above, such as "live" true and "startFrame" 1, and that stepMs, a
    // floating-point value, is written as 0.0 while the counters are written as 0.
    EXPECT_EQ(
        statsJson(stats),
        R"({"cacheBytes":0,"cacheEvictions":0,"cardFeathers":0,)"
        R"("cardNodes":{"cards":{"cards":3,"feathers":0,"stale":true,"textures":1,"triangles":6}},)"
        R"("cardStrands":0,"cardTextures":0,"cardTriangles":0,"cards":0,"cardsBaked":false,)"
        R"("cardsStale":false,"channels":{},"colorBlends":[],"colorNodes":[],)"
        R"("distanceFieldsMade":0,"guides":0,"hairColor":"","instances":0,"notes":{},)"
        R"("points":0,"renderData":"","restEvaluations":0,"runs":{"a":"full"},)"
        R"("scalpHistory":{"frames":0,"reads":0},)"
        R"("simulations":{"sim":{"bakeStale":false,"baked":false,"bakedFile":"","bakedFirst":0,)"
        R"("bakedLast":0,"bytes":0,"frames":3,"live":true,"ranges":[[1,3]],"startFrame":1,)"
        R"("stepMs":0.0}},"strands":2,"strokeDocument":false,"times":{"a":1.5},"view":"b"})");
}

TEST(GroomSessionStats, ReadsTheLastEvaluationAndItsGraph) {
    GroomSession session(groomOf(chainText(R"({"count":3})")));
    EvaluationRequest request;
    session.evaluateFrame(request);
    const GroomStats first = session.stats();
    EXPECT_EQ(first.strands, 3u);
    // The test strands have two points each, so 3 strands give 6 points.
    EXPECT_EQ(first.points, 6u);
    // Stops the test here if the entry is absent, because at() on the next line would throw.
    ASSERT_EQ(first.runs.count("a"), 1u);
    EXPECT_NE(first.runs.at("a"), "cached");
    EXPECT_GT(first.cacheBytes, 0u);
    // A node served from its cache keeps a run kind with a time of 0.
    GraphDocument& live = const_cast<GraphDocument&>(*session.liveGraph());
    // stats() works the run kind out from the recorded time at each call, so setting the time to 0
    // turns the kind of "a" into "cached" without another evaluation.
    live.graph.runMs[live.nodeId("a")] = 0.0;
    EXPECT_EQ(session.stats().runs.at("a"), "cached");
}

TEST(GroomSessionStats, StructuralQueries) {
    GroomSession plain(groomOf(chainText()));
    EXPECT_FALSE(plain.hasStrandMeshNode());
    EXPECT_FALSE(plain.hasCardsNode());
    GroomSession meshed(groomOf(
        graphText(R"([{"name":"a","type":"SessionTestStrands"},{"name":"m","type":"StrandMesh"}])",
                  R"([{"from":"a","to":"m","input":"strands"}])", "m")));
    EXPECT_TRUE(meshed.hasStrandMeshNode());
    // The query looks at the graphs held at the moment: once they are dropped, the answer turns
    // false for the same session.
    meshed.dropGraphs("", "");
    EXPECT_FALSE(meshed.hasStrandMeshNode());
}

} // namespace
} // namespace velloran
