/*
 * Checks how GraphJson makes, replaces and removes connections. connectInput looks up both nodes
 * and their ports, compares types, refuses cycles, and then drops the old connection into that
 * input and appends the new one. connectNodes does the same and may also switch a Clump to its
 * centers input. The type of a pass-through output depends on what feeds it, so the order in which
 * a test connects nodes decides what fits later. Refusals are compared by their full message.
 */
#include "GraphTestOperators.h"
#include "graph/GraphJson.h"
#include "graphEditFixtures.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

using edittest::refusal;
using nlohmann::json;

// Sources of each port type, Curves pass-throughs and takers of each input kind.
GraphJson portGraph() {
    // The graph has no connections member, which lets tests see whether a call created one. Names
    // in paramInputs turn params into inputs: that is how amount of b and shift of o can be
    // connected.
    return parseGraphJson(R"({"nodes": [
        {"name": "g", "type": "Guides"}, {"name": "a", "type": "CurvesShift"},
        {"name": "r", "type": "Resample"}, {"name": "b", "type": "Clump", "paramInputs": ["amount"]},
        {"name": "t", "type": "ToStrands"}, {"name": "f", "type": "Field"},
        {"name": "d", "type": "Displace"}, {"name": "num", "type": "Value"},
        {"name": "vec", "type": "Value", "params": {"kind": "vec3"}},
        {"name": "word", "type": "Value", "params": {"kind": "text"}},
        {"name": "o", "type": "Offset", "paramInputs": ["shift"]}, {"name": "s", "type": "Split"},
        {"name": "m", "type": "Mesh"}]})");
}

// One refused connection. The fields follow the order of the columns in the table, which is not
// the argument order of connectInput: there the input comes before the output as well, but the
// message is extra.
struct Refused {
    const char* from;
    const char* to;
    const char* input;
    const char* output;
    const char* message;
};

TEST(ConnectNodes, RefusesPortsThatDoNotFitAndChangesNothing) {
    // A source with several outputs is named with its output, as in s.out, and one with a single
    // output by its node name alone, as with vec even though value was asked for. When both nodes
    // are missing, the message names the target, gone, because it is looked up first.
    const Refused cases[] = {
        {"f", "d", "first", "",
         "cannot connect f to d.first: it gives a value per strand (a Field), and first takes one "
         "value for the whole node (drive it with a Value node, or an Expression set to give a "
         "value)"},
        {"vec", "o", "in", "",
         "cannot connect vec (it gives a vec3 Value) to o.in (it takes strands)"},
        {"vec", "d", "first", "value",
         "cannot connect vec (it gives a vec3 Value) to d.first (it takes a integer Value)"},
        {"vec", "b", "amount", "",
         "cannot connect vec (it gives a vec3 Value) to b.amount (it takes a Field or a number)"},
        {"word", "b", "amount", "",
         "cannot connect word (it gives a text Value) to b.amount (it takes a Field or a number)"},
        {"s", "t", "guides", "out",
         "cannot connect s.out (it gives strands) to t.guides (it takes guides)"},
        {"s", "b", "strands", "guides",
         "cannot connect s.guides (it gives guides) to b.strands (it takes strands)"},
        {"m", "a", "in", "",
         "cannot connect m (it gives Mesh) to a.in (it takes strands or guides)"},
        {"g", "b", "x", "", "b has no input 'x'"},
        {"s", "b", "strands", "m", "s has no output 'm' (out, guides)"},
        {"nope", "gone", "in", "", "no node named 'gone'"},
        {"nope", "b", "strands", "", "no node named 'nope'"},
        {"b", "b", "centers", "", "connecting b to b would create a cycle"},
    };
    // Each case gets a fresh graph, so an earlier one cannot influence it.
    for (const Refused& c : cases) {
        GraphJson graph = portGraph();
        EXPECT_EQ(
            refusal(graph, [&](GraphJson& g) { g.connectInput(c.from, c.to, c.input, c.output); }),
            c.message);
        // Not even an empty list may be left behind by a refused connection.
        EXPECT_FALSE(graph.document().contains("connections"));
    }
}

TEST(ConnectNodes, AcceptsFittingTypesAndValueKinds) {
    struct Accepted {
        const char* from;
        const char* to;
        const char* input;
    };
    // The unfed CurvesShift a fits a strands input as well as a guides input, and its own input
    // takes both. A Value of kind number feeds a plain param, a mappable one and the integer
    // first.
    const Accepted cases[] = {
        {"a", "b", "strands"}, {"a", "t", "guides"},   {"g", "a", "in"},      {"s", "a", "in"},
        {"num", "o", "shift"}, {"num", "b", "amount"}, {"num", "d", "first"}, {"f", "b", "amount"},
    };
    for (const Accepted& c : cases) {
        GraphJson graph = portGraph();
        graph.connectInput(c.from, c.to, c.input);
        // The call named no output, so the stored connection has no output member.
        EXPECT_EQ(graph.connectionsView().dump(),
                  json::array({{{"from", c.from}, {"to", c.to}, {"input", c.input}}}).dump())
            << c.from << " -> " << c.to;
    }
}

TEST(ConnectNodes, ACurvesOutputGivesWhatFeedsIt) {
    GraphJson graph = portGraph();
    // With nothing connected to its input, the pass-through has only its generic type to give.
    EXPECT_EQ(graph.outputType("a", ""), "Curves");
    // Guides now flow from g through a into r, and the type has to be found by walking back up
    // that chain.
    graph.connectInput("g", "a", "in");
    graph.connectInput("a", "r", "strands");
    EXPECT_EQ(graph.outputType("a", ""), "Guides");
    EXPECT_EQ(graph.outputType("r", "out"), "Guides") << "followed through two pass-throughs";
    // The same connection is accepted while a is unfed; feeding a with guides is what makes it
    // wrong.
    EXPECT_EQ(refusal(graph, [](GraphJson& g) { g.connectInput("a", "b", "strands"); }),
              "cannot connect a (it gives guides) to b.strands (it takes strands)");
    EXPECT_EQ(refusal(graph, [](GraphJson& g) { g.connectInput("r", "b", "strands", "out"); }),
              "cannot connect r (it gives guides) to b.strands (it takes strands)")
        << "a node of one output is named alone";
    // The guides that b refused fit this input, so the call must not throw.
    graph.connectInput("a", "t", "guides");

    // A cycle of pass-throughs resolves to Curves instead of walking forever.
    GraphJson loop = parseGraphJson(R"({"nodes": [{"name": "p", "type": "CurvesShift"},
        {"name": "q", "type": "CurvesShift"}], "connections": [{"from": "p", "to": "q", "input": "in"},
        {"from": "q", "to": "p", "input": "in"}]})");
    // The loop had to be written as text, since connectInput refuses to close one.
    EXPECT_EQ(loop.outputType("p", ""), "Curves");
}

TEST(ConnectNodes, RefusesEveryCycle) {
    GraphJson graph = parseGraphJson(R"({"nodes": [{"name": "x", "type": "Offset"},
        {"name": "y", "type": "Offset"}, {"name": "z", "type": "Offset"},
        {"name": "w", "type": "Merge"}]})");
    graph.connectInput("x", "y", "in");
    graph.connectInput("y", "z", "in");
    EXPECT_EQ(refusal(graph, [](GraphJson& g) { g.connectInput("z", "x", "in"); }),
              "connecting z to x would create a cycle");
    EXPECT_EQ(refusal(graph, [](GraphJson& g) { g.connectInput("x", "x", "in"); }),
              "connecting x to x would create a cycle");
    // x feeds w through y and z already: a second path is no cycle.
    graph.connectInput("z", "w", "more");
    // The shortcut from x to w runs along the existing flow. What counts is whether the target
    // already leads back to the source, not whether the two are already linked.
    graph.connectInput("x", "w", "strands");
    EXPECT_EQ(graph.connectionsView().size(), 4u);
    EXPECT_EQ(refusal(graph, [](GraphJson& g) { g.connectInput("w", "x", "in"); }),
              "connecting w to x would create a cycle");
}

TEST(ConnectNodes, ANewConnectionReplacesTheOldAtTheEnd) {
    GraphJson graph = portGraph();
    graph.connectInput("g", "a", "in");
    graph.connectInput("a", "t", "guides");
    graph.connectInput("s", "b", "strands");
    // Repeating an existing connection is not a no-op: the old entry is removed and the new one
    // appended, so g to a moves from first to last place.
    graph.connectInput("g", "a", "in");
    EXPECT_EQ(graph.connectionsView().dump(),
              R"([{"from":"a","input":"guides","to":"t"},{"from":"s","input":"strands","to":"b"},)"
              R"({"from":"g","input":"in","to":"a"}])");
    // Naming the first output stores none; the second output is stored.
    graph.connectInput("s", "b", "strands", "out");
    // An input holds one source, so this also drops the connection from a into t.guides.
    graph.connectInput("s", "t", "guides", "guides");
    EXPECT_EQ(graph.connectionsView().dump(),
              R"([{"from":"g","input":"in","to":"a"},{"from":"s","input":"strands","to":"b"},)"
              R"({"from":"s","input":"guides","output":"guides","to":"t"}])");
    EXPECT_EQ(graph.inputSource("t", "guides"), "s");
    // The output argument is written only when a source is found, so a caller must set it
    // beforehand if it reads it afterwards.
    std::string output = "untouched";
    EXPECT_EQ(graph.inputSource("b", "centers", &output), "");
    EXPECT_EQ(output, "untouched");
    EXPECT_EQ(graph.inputSource("t", "guides", &output), "s");
    EXPECT_EQ(output, "guides");
}

TEST(ConnectNodes, DisconnectingRemovesEveryConnectionIntoTheInput) {
    // Nothing to remove gives false, for an unknown node too, and the document gains no
    // connections member.
    GraphJson unfed = portGraph();
    EXPECT_FALSE(unfed.disconnectInput("b", "strands"));
    EXPECT_FALSE(unfed.disconnectInput("nobody", "in"));
    EXPECT_FALSE(unfed.document().contains("connections"));

    // The graph has no nodes at all: connections are matched by the names they store. Two of them
    // enter b.x and both go, while b.y and f.x stay.
    GraphJson graph = parseGraphJson(R"({"connections": [{"from": "a", "to": "b", "input": "x"},
        {"from": "c", "to": "b", "input": "y"}, {"from": "d", "to": "b", "input": "x"},
        {"from": "e", "to": "f", "input": "x"}]})");
    EXPECT_TRUE(graph.disconnectInput("b", "x"));
    EXPECT_EQ(graph.connectionsView().dump(),
              R"([{"from":"c","input":"y","to":"b"},{"from":"e","input":"x","to":"f"}])");
}

TEST(ConnectNodes, FeedingAClumpsCentersSwitchesItToThem) {
    // centersFrom is the param before connecting, with null for leaving it out; switched is what
    // connectNodes returns, and after is the param it leaves.
    struct Case {
        json centersFrom;
        bool switched;
        json after;
    };
    // An unset param or "pick" is switched to "inputPoints". A value that already uses connected
    // points or guides is kept, and so is one of an unexpected kind such as 3.
    const Case cases[] = {{nullptr, true, "inputPoints"},
                          {"pick", true, "inputPoints"},
                          {"inputPoints", false, "inputPoints"},
                          {"guides", false, "guides"},
                          {3, false, 3}};
    for (const Case& c : cases) {
        GraphJson graph = portGraph();
        // Writing null would create the member, which is not the same as a missing param. For the
        // other cases, indexing creates params on the node.
        if (!c.centersFrom.is_null())
            graph.findNode("b")["params"]["centersFrom"] = c.centersFrom;
        EXPECT_EQ(graph.connectNodes("s", "b", "centers"), c.switched) << c.centersFrom;
        EXPECT_EQ(graph.findNode("b").at("params").at("centersFrom"), c.after);
    }
    GraphJson graph = portGraph();
    // Feeding another input than centers leaves the params alone, without even adding an empty
    // object.
    EXPECT_FALSE(graph.connectNodes("s", "b", "strands"));
    EXPECT_FALSE(graph.findNode("b").contains("params"));
}

// Members of unexpected kinds fail as the JSON library reads them, and only where it reads them.
TEST(ConnectNodes, OddMembersFailWhereTheLibraryReadsThem) {
    // The connection from 5 leads into x, which is neither the input being fed nor upstream of s,
    // so its from is not read as a string and the entry survives.
    GraphJson odd = parseGraphJson(R"({"nodes": [{"name": "s", "type": "Split"},
        {"name": "b", "type": "Clump"}], "connections": [{"from": 5, "to": "x", "input": "in"}]})");
    odd.connectInput("s", "b", "strands");
    EXPECT_EQ(odd.connectionsView().dump(),
              R"([{"from":5,"input":"in","to":"x"},{"from":"s","input":"strands","to":"b"}])");
    // Replacing the connection removes the one from s and leaves the odd one, hence still two.
    odd.connectInput("s", "b", "strands");
    EXPECT_EQ(odd.connectionsView().size(), 2u);

    // Here the odd member is the target, which has to be compared with b, so reading it as a
    // string throws.
    GraphJson badTarget = parseGraphJson(R"({"nodes": [{"name": "s", "type": "Split"},
        {"name": "b", "type": "Clump"}], "connections": [{"from": "s", "to": 3}]})");
    EXPECT_EQ(refusal(badTarget, [](GraphJson& g) { g.connectInput("s", "b", "strands"); }),
              "[json.exception.type_error.302] type must be string, but is number");
    // The nameless number 5 stands first in the list, so the search for a node by name meets it
    // before s and b.
    GraphJson badName = parseGraphJson(R"({"nodes": [{"name": 5}, {"name": "s", "type": "Split"},
        {"name": "b", "type": "Clump"}]})");
    EXPECT_EQ(refusal(badName, [](GraphJson& g) { g.connectInput("s", "b", "strands"); }),
              "[json.exception.type_error.302] type must be string, but is number");
}

} // namespace
} // namespace velloran
