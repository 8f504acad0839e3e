/*
 * Checks how graph JSON text becomes a GraphDocument: what is accepted, what each value turns
 * into, and which message a refusal carries. The smaller tests build a text, often with graphText,
 * parse it with parseGraphDocument, then query the document or take the thrown message through
 * failure. The two heavier tests spell out few results and compare two routes instead: connections
 * read at once against connections made singly, and the text reader against readGraphJson on a
 * value parsed by the JSON library. Both turn the graphs into strings first, with sourcesOf or
 * writeGraphJson, so one string comparison covers the whole graph.
 */
#include "graph/readGraphJson.h"

#include "GraphTestOperators.h"
#include "graph/GraphError.h"
#include "graph/writeGraphJson.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace velloran {
namespace {

using graphtest::thrownMessage;

// Parses only for the exception's message; a document that does come out is dropped.
std::string failure(const std::string& text) {
    return thrownMessage([&] { parseGraphDocument(text); });
}

// A graph of the given nodes and connections, its output the first node.
std::string graphText(const std::string& nodes, const std::string& connections = "[]",
                      const std::string& output = R"("output": "a",)") {
    // The output argument is a whole member with its trailing comma, so an empty string leaves the
    // member out and the object stays well formed.
    return "{" + output + R"("nodes": )" + nodes + R"(, "connections": )" + connections + "}";
}

// Looks the value up with at, so a param the node does not hold throws and fails the test instead
// of passing as a default. The document must outlive the returned reference.
const ParamValue& param(const GraphDocument& document, const std::string& node,
                        const std::string& name) {
    return document.graph.nodeOperatorConst(document.nodeId(node)).params().values.at(name);
}

// Every node's sources, in id order.
std::string sourcesOf(const Graph& graph) {
    std::string out;
    for (const uint32_t id : graph.nodeIds()) {
        for (const uint32_t source : graph.nodeConst(id).sources)
            out += std::to_string(source) + " ";
        // The bar ends each node, even one without sources, so a source cannot move to a
        // neighbouring node unnoticed. A node with no slots followed by one whose single slot
        // reads node 1 gives "| 1 | ".
        out += "| ";
    }
    return out;
}

// Counts the input slots that have a source, asking inputSource for its yes or no alone. Open
// slots add nothing, so this is a count of connections, not of ports.
std::size_t connectionCount(const Graph& graph) {
    std::size_t count = 0;
    for (const uint32_t id : graph.nodeIds())
        for (std::size_t slot = 0; slot < graph.nodeInputs(id).size(); ++slot)
            count += graph.inputSource(id, slot) ? 1 : 0;
    return count;
}

// An object without members is not held to the rule that a graph names its output. That rule
// applies once there are nodes, as the last row of the fault table below shows.
TEST(ReadGraphJson, BlankTextAndTheEmptyObjectGiveTheDefaultGraph) {
    for (const char* text : {"", " \t\r\n ", "{}", "{ }"}) {
        const GraphDocument document = parseGraphDocument(text);
        EXPECT_EQ(document.graph.nodeIds().size(), 10u) << '"' << text << '"';
        EXPECT_EQ(connectionCount(document.graph), 10u) << '"' << text << '"';
        EXPECT_EQ(document.nodeName(document.output), "output");
    }
    const GraphDocument document = parseGraphDocument("");
    const uint32_t interpolate = document.nodeId("interpolate");
    uint32_t source = 0;
    // ASSERT rather than EXPECT, because source means something only after inputSource has
    // succeeded.
    ASSERT_TRUE(document.graph.inputSource(interpolate, 1, &source));
    EXPECT_EQ(document.nodeName(source), "guides");
    // std::get throws when the variant holds another type, so this line pins the stored type as
    // well as the number. The same goes for the other std::get checks here.
    EXPECT_EQ(std::get<double>(param(document, "length", "trimMax")), 0.2);
    EXPECT_EQ(document.graph.nodeOperatorConst(document.nodeId("color")).typeName(), "HairColor");
    // Ids follow the order of the nodes in the text.
    EXPECT_EQ(document.nodeId("scalp"), 1u);
    // Numbering starts at 1 and leaves no gaps, so the last of ten nodes has id 10.
    EXPECT_EQ(document.nodeId("output"), 10u);
}

// Each row gives a text and the full message it must be refused with. The wording is compared to
// the last character, so a change to a message in the reader needs the same change here.
TEST(ReadGraphJson, FormatFaultsGiveExactMessages) {
    struct Case {
        // Versions are judged by how the number is written, not just by its value: 1.0 is refused
        // although it equals 1. The row with 18446744073709551615, the largest unsigned 64-bit
        // number, must come out as newer; read as a signed number it would be -1 and get the other
        // message.
        std::string text;
        // Where a text has several faults, this is the one reported first. The version 2 graph
        // also has the unknown type 'Nope', yet the version is named, so a reader of a newer file
        // is told to update instead of being sent after a type.
        std::string message;
    };
    // One valid node, shared by the rows whose fault lies in a connection or in the output, so
    // that the node itself cannot be what is refused.
    const std::string clump = R"([{"name": "a", "type": "Clump"}])";
    const Case cases[] = {
        {"[]", "graph JSON must be an object"},
        {"5", "graph JSON must be an object"},
        {R"({"version": 2, "nodes": [{"name": "a", "type": "Nope"}], "output": "a"})",
         "graph version 2 is newer than this Velloran supports (1); update Velloran to open it"},
        {R"({"version": 1.0, "output": "a"})", "graph version 1.0 is not a whole number"},
        {R"({"version": "1", "output": "a"})", R"(graph version "1" is not a whole number)"},
        {R"({"version": 0, "output": "a"})", "graph version 0 is not valid"},
        {R"({"version": -2, "output": "a"})", "graph version -2 is not valid"},
        {graphText(R"([{"name": "a", "type": "Nope"}])"), "unknown operator type 'Nope'"},
        {graphText(R"([{"name": "a", "type": "Clump"}, {"name": "a", "type": "Noise"}])"),
         "duplicate node name 'a'"},
        {graphText(R"([{"name": "a", "type": "Clump", "version": 0}])"),
         "node 'a': version 0 is not a whole number from 1"},
        {graphText(R"([{"name": "a", "type": "Clump", "version": -1}])"),
         "node 'a': version -1 is not a whole number from 1"},
        {graphText(R"([{"name": "a", "type": "Clump", "version": 1.5}])"),
         "node 'a': version 1.5 is not a whole number from 1"},
        {graphText(R"([{"name": "a", "type": "Clump", "version": 1.0}])"),
         "node 'a': version 1.0 is not a whole number from 1"},
        {graphText(R"([{"name": "a", "type": "Clump", "version": "3"}])"),
         R"(node 'a': version "3" is not a whole number from 1)"},
        {graphText(R"([{"name": "a", "type": "Clump", "version": 2}])"),
         "node 'a' is a Clump of version 2, newer than this Velloran's (1); update Velloran to "
         "open it"},
        {graphText(R"([{"name": "a", "type": "Clump", "version": 18446744073709551615}])"),
         "node 'a' is a Clump of version 18446744073709551615, newer than this Velloran's (1); "
         "update Velloran to open it"},
        {graphText(R"([{"name": "a", "type": "Clump", "evaluation": 1}])"),
         "node 'a': evaluation is always, viewportOnly or renderOnly"},
        {graphText(R"([{"name": "a", "type": "Clump", "evaluation": "sometimes"}])"),
         "node 'a': unknown evaluation 'sometimes' (always, viewportOnly or renderOnly)"},
        {graphText(R"([{"name": "a", "type": "Clump", "paramControls": ["amount"]}])"),
         "node 'a': paramControls must map params to controls"},
        {graphText(R"([{"name": "a", "type": "Clump", "paramControls": {"amount": 5}}])"),
         "node 'a': param 'amount' must name its control (or three for a vector)"},
        {graphText(R"([{"name": "a", "type": "Clump", "paramControls": {"amount": ["x", 2]}}])"),
         "node 'a': param 'amount' must name its control (or three for a vector)"},
        {graphText(R"([{"name": "a", "type": "Clump", "paramControls": {"width": "x"}}])"),
         "node 'a': Clump param 'width' cannot be keyed: only numbers, switches and vectors can"},
        {graphText(R"([{"name": "a", "type": "Clump", "paramControls": {"amount": ["x", "y"]}}])"),
         "node 'a': Clump param 'amount' is keyed by one control"},
        {graphText(R"([{"name": "a", "type": "Clump", "paramInputs": ["nope"]}])"),
         "Clump has no param 'nope' to expose"},
        {graphText(R"([{"name": "a", "type": "Clump", "params": {"amount": []}}])"),
         "unsupported value for param 'amount'"},
        {graphText(clump, R"([{"from": "a", "to": "b", "input": "strands"}])"), "unknown node 'b'"},
        {graphText(clump, R"([{"from": "a", "to": "a", "input": "hair"}])"),
         "Clump has no input 'hair'"},
        {graphText(clump, R"([{"from": "a", "output": "x", "to": "a", "input": "strands"}])"),
         "Clump has no output 'x' (out)"},
        {graphText(clump, R"([{"from": "a", "to": "a", "input": "strands"}])"),
         "connection would create a cycle"},
        {graphText(R"([{"name": "a", "type": "Scalp"}, {"name": "b", "type": "Clump"}])",
                   R"([{"from": "a", "to": "b", "input": "strands"}])"),
         "type mismatch: Mesh -> Strands"},
        {graphText(clump, "[]", R"("output": "z",)"), "unknown node 'z'"},
        {graphText(clump, "[]", ""), "graph JSON has no 'output' node"},
    };
    // The rows share one assertion line, so the text is streamed to tell which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(failure(c.text), c.message) << c.text;
}

// Faults that the JSON library itself detects reach the caller of parseGraphDocument with a common
// prefix in front.
TEST(ReadGraphJson, TheLibrarysErrorsAreInvalidGraphJson) {
    // The first text does not parse. The others are well-formed JSON with a value of the wrong
    // type or a key left out, such as a node without a name.
    const char* const texts[] = {
        "{",
        R"({"output": "a", "nodes": [5]})",
        R"({"output": "a", "nodes": [{"type": "Clump"}]})",
        R"({"output": "a", "nodes": [{"name": 3, "type": "Clump"}]})",
        R"({"output": "a", "nodes": [{"name": "a", "type": "Clump", "bypass": 1}]})",
        R"({"output": "a", "nodes": [{"name": "a", "type": "Clump", "paramInputs": [1]}]})",
        R"({"output": "a", "nodes": [{"name": "a", "type": "Clump", "ui": {"x": "1"}}]})",
        R"({"output": "a", "nodes": [{"name": "a", "type": "Clump", "ui": {"y": true}}]})",
        R"({"output": "a", "nodes": [{"name": "a", "type": "Clump"}], "connections": [{"to": "a"}]})",
        R"({"output": 5, "nodes": [{"name": "a", "type": "Clump"}]})",
        R"({"output": "a", "nodes": [{"name": "a", "type": "Clump",
            "params": {"amount": {"texture": 1}}}]})",
    };
    for (const char* text : texts) {
        const std::string message = failure(text);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. An empty message, as when nothing is thrown, gives npos and fails.
        EXPECT_EQ(message.rfind("invalid graph JSON: ", 0), 0u) << text << "\n" << message;
        // Something must follow the prefix. The words after it belong to the library, so they are
        // not pinned.
        EXPECT_GT(message.size(), std::string("invalid graph JSON: ").size()) << text;
    }
    // Given a value that is already parsed, readGraphJson lets the library's own exception through
    // without the prefix. The index picks the node that lacks a name, so keep that text third in
    // the array.
    EXPECT_THROW(readGraphJson(nlohmann::json::parse(texts[2])), nlohmann::json::exception);
}

TEST(ReadGraphJson, NodesCarryWhatTheTextSays) {
    // The two nodes differ only in the case of their names. The first sets nearly everything a
    // node can carry, the second leaves much out or gives it in an odd form, which shows the
    // fallbacks.
    const GraphDocument document = parseGraphDocument(graphText(
        R"([{"name": "a", "type": "Clump", "version": 1, "bypass": true,
             "evaluation": "renderOnly", "paramControls": {"amount": "ctl"},
             "params": {"amount": 0.25, "width": "thick", "extra": 2.7},
             "ui": {"x": 10}},
            {"name": "A", "type": "Noise", "bypass": false, "ui": 5,
             "params": {"seed": 2.9, "amount": 3}}])"));
    const uint32_t a = document.nodeId("a");
    const GraphNode& node = document.graph.nodeConst(a);
    EXPECT_TRUE(node.bypass);
    EXPECT_EQ(node.evaluation, EvaluationMode::renderOnly);
    // A version in the text is kept as the operator's pin. The node "A" below gives none, and its
    // pin is 0.
    EXPECT_EQ(node.op->pinnedVersion, 1);
    EXPECT_EQ(node.op->name, "a");
    EXPECT_EQ(node.name, "a");
    // A single control name is stored as a list of one, the same shape that a vector's three names
    // take.
    EXPECT_EQ(node.paramControls.at("amount"), std::vector<std::string>{"ctl"});
    EXPECT_EQ(std::get<double>(param(document, "a", "amount")), 0.25);
    EXPECT_EQ(std::get<std::string>(param(document, "a", "width")), "thick");
    // Clump does not declare "extra". The value is kept all the same, with the type its JSON
    // number has.
    EXPECT_EQ(std::get<double>(param(document, "a", "extra")), 2.7);
    EXPECT_EQ(document.positions.at("a").x, 10.0);
    // A ui object with x alone still makes a position, with y at 0.
    EXPECT_EQ(document.positions.at("a").y, 0.0);

    const uint32_t upper = document.nodeId("A");
    EXPECT_NE(upper, a);
    EXPECT_FALSE(document.graph.nodeConst(upper).bypass);
    EXPECT_EQ(document.graph.nodeConst(upper).op->pinnedVersion, 0);
    // A ui that is no object is passed over and leaves no position. A ui object with a wrongly
    // typed x or y is an error instead, as the library error test shows.
    EXPECT_EQ(document.positions.count("A"), 0u);
    // The declared type decides what is stored: seed is an integer in Noise, so 2.9 is cut to 2,
    // while amount is a double, so the whole number 3 becomes 3.0.
    EXPECT_EQ(std::get<long long>(param(document, "A", "seed")), 2);
    EXPECT_EQ(std::get<double>(param(document, "A", "amount")), 3.0);
    // Not in the text, so this is the operator's own default.
    EXPECT_EQ(std::get<bool>(param(document, "A", "useMask")), false);
    EXPECT_TRUE(document.backdrops.empty());
}

// A null discards the value it sits in, however deep. The texture reference for amount is dropped
// whole because its min is null, not kept without a min.
TEST(ReadGraphJson, ValuesHoldingNullKeepTheDefault) {
    const GraphDocument document = parseGraphDocument(graphText(
        R"([{"name": "a", "type": "Clump", "params": {"amount": {"texture": "t", "min": null},
             "width": null, "seed": null, "extra": [null, 1, 2], "ramp": [[0, null]]}},
            {"name": "b", "type": "Noise", "params": {"amount": null, "seed": null}}])"));
    EXPECT_EQ(std::get<double>(param(document, "a", "amount")), 1.0);
    EXPECT_EQ(std::get<std::string>(param(document, "a", "width")), "");
    const ParamSet& a = document.graph.nodeOperatorConst(document.nodeId("a")).params();
    // A null must not create a param. Clump declares none of these three, so they stay absent,
    // while Noise declares seed and so keeps its default of 0 below.
    for (const char* unknown : {"seed", "extra", "ramp"})
        EXPECT_FALSE(a.has(unknown)) << unknown;
    EXPECT_EQ(std::get<double>(param(document, "b", "amount")), 0.1);
    EXPECT_EQ(std::get<long long>(param(document, "b", "seed")), 0);
}

TEST(ReadGraphJson, ConnectionsFindPortsByName) {
    const std::string nodes = R"([{"name": "a", "type": "Value"},
        {"name": "b", "type": "Clump", "paramInputs": ["amount"]},
        {"name": "c", "type": "Clump"}, {"name": "d", "type": "Clump"}])";
    // Used twice, once with the param exposed and once without, so that paramInputs alone accounts
    // for the different outcome.
    const std::string amount = R"({"from": "a", "to": "b", "input": "amount"})";
    const GraphDocument document =
        parseGraphDocument(graphText(nodes, "[" + amount +
                                                R"(, {"from": "c", "to": "b", "input": "strands"},
                                 {"from": "d", "to": "b", "input": "strands"}])"));
    const uint32_t b = document.nodeId("b");
    uint32_t source = 0;
    // An exposed param gets an input slot of its own: amount answers at slot 2, past strands at
    // slot 0.
    ASSERT_TRUE(document.graph.inputSource(b, 2, &source));
    EXPECT_EQ(source, document.nodeId("a"));
    ASSERT_TRUE(document.graph.inputSource(b, 0, &source));
    // Both c and d connect to strands. A slot holds one source, and the connection listed later
    // replaces the earlier one.
    EXPECT_EQ(source, document.nodeId("d"));

    // Without paramInputs the param still exists on the Clump but has no port, so its name is not
    // found among the inputs.
    const std::string unexposed = R"([{"name": "a", "type": "Value"},
        {"name": "b", "type": "Clump"}])";
    EXPECT_EQ(failure(graphText(unexposed, "[" + amount + "]")), "Clump has no input 'amount'");
}

// Backdrops are stored as JSON text without the spaces between tokens. An empty array, or a value
// that is no array, becomes the empty string, the same result as when the member is missing.
TEST(ReadGraphJson, BackdropsAreKeptAsCompactText) {
    struct Case {
        const char* backdrops;
        const char* kept;
    };
    const Case cases[] = {{R"([ {"title": "hair", "x": 1.5} ])", R"([{"title":"hair","x":1.5}])"},
                          {"[]", ""},
                          {"{}", ""},
                          {R"("x")", ""}};
    for (const Case& c : cases) {
        const std::string text = R"({"output": "a", "nodes": [{"name": "a", "type": "Clump"}],
                                     "backdrops": )" +
                                 std::string(c.backdrops) + "}";
        EXPECT_EQ(parseGraphDocument(text).backdrops, c.kept) << c.backdrops;
    }
}

// A definition is stored as text, yet it also decides which inputs a Compound has and which types
// a Script's params take.
TEST(ReadGraphJson, DefinitionsShapeCompoundsAndScripts) {
    const GraphDocument document = parseGraphDocument(graphText(
        R"([{"name": "a", "type": "Compound", "params": {"extra": 2.7,
              "definition": {"inputs": [{"name": "hair"}, {"name": "more"}], "graph": {}}}},
            {"name": "s", "type": "Script", "params": {"count": 2.7, "other": 2.7,
              "definition": {"script": "x", "params": [{"name": "count", "default": 1}]}}},
            {"name": "t", "type": "Script", "params": {"definition": "not json"}},
            {"name": "src", "type": "Clump"}])",
        R"([{"from": "src", "to": "a", "input": "more"}])"));
    const uint32_t a = document.nodeId("a");
    // The object is written out with its keys sorted, so "graph" comes before "inputs" although
    // the text has them the other way round.
    EXPECT_EQ(std::get<std::string>(param(document, "a", "definition")),
              R"({"graph":{},"inputs":[{"name":"hair"},{"name":"more"}]})");
    EXPECT_EQ(std::get<double>(param(document, "a", "extra")), 2.7);
    // The slots come from the definition's two inputs, not from the connections, of which there is
    // just one. It goes to "more", the second input, hence slot 1 below.
    EXPECT_EQ(document.graph.nodeConst(a).sources.size(), 2u);
    uint32_t source = 0;
    ASSERT_TRUE(document.graph.inputSource(a, 1, &source));
    EXPECT_EQ(source, document.nodeId("src"));

    // The definition gives count a whole default, so 2.7 is cut to 2, even though count stands
    // before the definition in the text. The undeclared "other" stays 2.7.
    EXPECT_EQ(std::get<long long>(param(document, "s", "count")), 2);
    EXPECT_EQ(std::get<double>(param(document, "s", "other")), 2.7);
    EXPECT_EQ(std::get<std::string>(param(document, "s", "definition")),
              R"({"params":[{"default":1,"name":"count"}],"script":"x"})");
    // Text is taken as it stands, even when it is not JSON. An array, as below, is refused.
    EXPECT_EQ(std::get<std::string>(param(document, "t", "definition")), "not json");

    const std::string compoundArray =
        graphText(R"([{"name": "a", "type": "Compound", "params": {"definition": []}}])");
    EXPECT_EQ(failure(compoundArray), "unsupported value for param 'definition'");
}

// A type of "node:" followed by an id is replaced by a built-in operator, and the id moves into
// the definition.
TEST(ReadGraphJson, LibraryReferencesBecomeCompounds) {
    const GraphDocument document = parseGraphDocument(graphText(
        R"([{"name": "a", "type": "node:ghost.none", "params": {"amount": 2}},
            {"name": "b", "type": "node:kept.id", "params": {"definition": {"script": "s"}}},
            {"name": "src", "type": "Clump"}])",
        R"([{"from": "src", "to": "a", "input": "strands"}])"));
    const Operator& a = document.graph.nodeOperatorConst(document.nodeId("a"));
    EXPECT_EQ(a.typeName(), "Compound");
    // This node brings no definition, so one is made up for it. It lists the input "strands",
    // which gives the connection from "src" a slot to land in.
    EXPECT_EQ(std::get<std::string>(a.params().values.at("definition")),
              R"({"id":"ghost.none","inputs":[{"name":"strands","type":"Strands"}],"vlnode":1})");
    // The made-up definition declares no params, so a whole number stays an integer here, unlike
    // the amount of a Noise node.
    EXPECT_EQ(std::get<long long>(a.params().values.at("amount")), 2);
    EXPECT_TRUE(document.graph.inputSource(document.nodeId("a"), 0));
    // A definition given on the node is used, and one with a script makes the node a Script
    // instead of a Compound.
    EXPECT_EQ(document.graph.nodeOperatorConst(document.nodeId("b")).typeName(), "Script");
    // The prefix is case-sensitive, so "Node:x" is looked up as an ordinary operator type.
    EXPECT_EQ(failure(graphText(R"([{"name": "a", "type": "Node:x"}])")),
              "unknown operator type 'Node:x'");
}

// "g" (Guides) feeding the chain c0 .. c1199 of CurvesShift and Resample, Noise "tap" reading
// c<tapped>: 1,000 hops reach the guides from c998, not from c999 on.
nlohmann::json curvesChain(int tapped) {
    // array() is spelled out because a bare brace list may be taken for an object when its
    // elements look like key and value pairs.
    nlohmann::json nodes = nlohmann::json::array({{{"name", "g"}, {"type", "Guides"}}});
    nlohmann::json connections = nlohmann::json::array();
    std::string previous = "g";
    for (int i = 0; i < 1200; ++i) {
        const std::string name = "c" + std::to_string(i);
        // Every fifth node, from c4 on, is a Resample. Its input is called "strands" where that of
        // CurvesShift is "in", so the condition here and the one in the connection must stay the
        // same.
        nodes.push_back({{"name", name}, {"type", i % 5 == 4 ? "Resample" : "CurvesShift"}});
        connections.push_back(
            {{"from", previous}, {"to", name}, {"input", i % 5 == 4 ? "strands" : "in"}});
        previous = name;
    }
    // The tap's connection is the last of 1,201. For c998 the path from the tap to the guides is
    // one connection to c998, 998 down to c0 and one to "g", 1,000 in all; from c999 it is 1,001.
    nodes.push_back({{"name", "tap"}, {"type", "Noise"}});
    connections.push_back(
        {{"from", "c" + std::to_string(tapped)}, {"to", "tap"}, {"input", "strands"}});
    return {{"nodes", nodes}, {"connections", connections}, {"output", "tap"}};
}

// The graph's nodes made and its connections made one by one with Graph::connect, as the text
// lists them: the first refusal, or every node's sources.
std::string connectedOneByOne(const nlohmann::json& graph) {
    GraphDocument document;
    for (const nlohmann::json& node : graph["nodes"]) {
        // Nodes are added in the order of the text so that they get the same ids as in the parsed
        // document. sourcesOf prints ids, so another order would make equal graphs look different.
        const uint32_t id = document.graph.addNode(node["type"].get<std::string>());
        document.nodeIds[node["name"]] = id;
    }
    // The whole loop runs inside one call, so the first refused connection ends it and the later
    // ones are not tried.
    std::string refusal = graphtest::thrownMessage([&] {
        for (const nlohmann::json& connection : graph["connections"]) {
            const uint32_t from = document.nodeId(connection["from"]);
            const uint32_t to = document.nodeId(connection["to"]);
            document.graph.connect(from, to, document.graph.inputIndexOf(to, connection["input"]));
        }
    });
    // An empty message is taken to mean that every connection was accepted. The word "sources" in
    // front matches what the caller throws for a successful read.
    return refusal.empty() ? "sources " + sourcesOf(document.graph) : refusal;
}

// The reader may handle connections in bulk, but its answer must match making them singly in the
// listed order, both in the graph and in the first refusal.
TEST(ReadGraphJson, ConnectionsInAnyOrderAnswerAsWhenMadeOneByOne) {
    // A fixed seed makes a failing shuffle come back on the next run with the same standard
    // library.
    std::mt19937 random(11);
    // 998 and 999 lie on either side of the hop limit; 500 and 1100 are well clear of it.
    for (const int tapped : {500, 998, 999, 1100}) {
        for (int order = 0; order < 4; ++order) {
            nlohmann::json graph = curvesChain(tapped);
            // A reference, so the reordering below changes the graph that both routes then read.
            nlohmann::json& connections = graph["connections"];
            // Order 0 keeps the listing. Reversing puts the tap's connection first, before the
            // chain it depends on exists. Rotating by 600 starts with the connection into c600 and
            // moves the tap's from index 1200 to 600.
            if (order == 1)
                std::reverse(connections.begin(), connections.end());
            else if (order == 2)
                std::shuffle(connections.begin(), connections.end(), random);
            else if (order == 3)
                std::rotate(connections.begin(), connections.begin() + 600, connections.end());
            const std::string expected = connectedOneByOne(graph);
            const std::string read = graphtest::thrownMessage([&] {
                const GraphDocument document = parseGraphDocument(graph.dump());
                // Success is thrown too, so that a finished graph and a refusal both come back as
                // one string. Dumping to text keeps the array order, so the reader sees the
                // connections as reordered.
                throw GraphError("sources " + sourcesOf(document.graph));
            });
            EXPECT_EQ(read, expected) << "tap at c" << tapped << ", order " << order;
            // The outcome itself is pinned only for the listed order, where the whole chain stands
            // before the tap is connected. In other orders the refusal may differ, so agreement
            // with the other route is all that is asked.
            if (order == 0) {
                EXPECT_EQ(read == "type mismatch: Guides -> Strands", tapped < 999) << tapped;
            }
        }
    }
}

// Empty when the texts agree, else both from a little before the first place they differ.
std::string difference(const std::string& a, const std::string& b) {
    if (a == b)
        return {};
    std::size_t at = 0;
    // If one text is the beginning of the other, this stops at the end of the shorter.
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    // The test avoids wrapping below zero, as size_t is unsigned: 10 gives 0 and 100 gives 60. The
    // start is never past the end of either text, so substr does not throw.
    const std::size_t from = at < 40 ? 0 : at - 40;
    return "at " + std::to_string(at) + ": " + a.substr(from, 80) + " | " + b.substr(from, 80);
}

// The graph read from the text as the JSON library reads it, written out.
std::string readByTheLibrary(const std::string& text) {
    return writeGraphJson(readGraphJson(nlohmann::json::parse(text)));
}

TEST(ReadGraphJson, ALargeTextReadsAsTheJsonLibraryReadsIt) {
    // 1,000 nodes: texts beyond ASCII and with escapes, numbers of every kind, map references,
    // ramps and vectors; then the same graph as the writer gives it.
    const std::string labels[] = {"t\u00eate", "\u6bdb", R"(a \"b\")", R"(tab\tline\n)", R"(x\/y)"};
    // The text is put together by hand because dumping a JSON value would rewrite the numbers, and
    // spellings such as -0.0 and 3e2 have to reach the reader as they are.
    std::string text = R"({"output": "n999", "nodes": [)";
    nlohmann::json connections = nlohmann::json::array();
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "n" + std::to_string(i);
        const std::string& label = labels[i % 5];
        text += (i > 0 ? "," : "") + std::string(R"({"name": ")") + name + R"(", "type": ")" +
                (i % 3 == 0 && i > 0 ? "Noise" : "Clump") + R"(", "params": {)";
        // Every third node takes the first form; node 3 gets amount 3.125e-3 and seed 23757. Node
        // 0 takes it too but is a Clump, so it carries a seed that its type does not declare.
        if (i % 3 == 0)
            text += R"("amount": )" + std::to_string(i) + R"(.125e-3, "seed": )" +
                    std::to_string(i * 7919) + R"(, "useMask": true, "mask": ")" + label + "\"";
        else
            text += R"("amount": {"texture": "maps/)" + label + R"(.png", "min": -0.0, )" +
                    R"("max": 0.1000000000000000055511151231257827021181583404541015625}, )" +
                    R"("width": ")" + label + R"(", "extra": [1, -2.5, 3e2], "ramp": {"keys": )" +
                    R"([[0, 1], [0.5, 0.25], [1, 0]], "linear": true}, "count": 123456789012)";
        // Positions vary with the node: number 20 gets x 20.5 and y -3.
        text += R"(}, "ui": {"x": )" + std::to_string(i) + R"(.5, "y": -)" +
                std::to_string(i % 17) + "}}";
        if (i > 0)
            connections.push_back(
                {{"from", "n" + std::to_string(i - 1)}, {"to", name}, {"input", "strands"}});
    }
    text += R"(], "connections": )" + connections.dump() + "}";
    const std::string ours = writeGraphJson(parseGraphDocument(text));
    EXPECT_EQ(difference(ours, readByTheLibrary(text)), "");
    // The second pass feeds the writer's own output to both readers, so its layout and number
    // format are covered as well as the handmade ones.
    EXPECT_EQ(difference(writeGraphJson(parseGraphDocument(ours)), readByTheLibrary(ours)), "");
    // A \u escape, or a whole number past 18 digits, leaves the reading to the library.
    const std::pair<std::string, std::string> odd[] = {{"t\u00eate", R"(t\u00eate)"},
                                                       {"123456789012", "1234567890123456789"}};
    for (const auto& [from, to] : odd) {
        std::string variant = text;
        // Each variant starts from the untouched text and changes the first match alone, so one
        // odd token among 1,000 nodes is enough. If the searched words vanished from the text,
        // find would give npos and replace would throw.
        variant.replace(variant.find(from), from.size(), to);
        EXPECT_EQ(
            difference(writeGraphJson(parseGraphDocument(variant)), readByTheLibrary(variant)), "")
            << to;
    }
}

} // namespace
} // namespace velloran
