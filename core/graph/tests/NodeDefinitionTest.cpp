/*
 * Tests the readers that take a node definition's JSON text apart: its input ports, its exposed
 * parameters and its inner graph. Each reader parses the whole text itself and throws with a
 * message meant for the definition's writer, which the fault tables compare word for word. The
 * remaining tests fix the defaults for absent keys and the form in which the inner graph is handed
 * on.
 */
#include "graph/NodeDefinition.h"

#include "GraphTestOperators.h"
#include "graph/readGraphJson.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

using graphtest::thrownMessage;

// Shared by every fault in an input's shape: a missing name, an entry that is not an object, or a
// field of the wrong JSON type.
const char* const kInputShape = "a compound input needs a \"name\" (text), and may give a "
                                "\"type\" (text) and \"optional\" (true or false)";

// An input that gives just a name becomes a required Strands port of any value kind. Two inputs
// may share a name: both "strands" entries stay, in the order written.
TEST(NodeDefinition, InputsBecomePortsInOrder) {
    EXPECT_TRUE(readDefinitionInputs("{}").empty());
    const std::vector<Port> ports = readDefinitionInputs(
        R"({"inputs": [{"name": "strands"},
                       {"name": "amount", "type": "Value", "valueKind": "number", "optional": true},
                       {"name": "strands", "type": "Curves", "optional": false}]})");
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].name, "strands");
    EXPECT_EQ(ports[0].type, PortType::Strands);
    EXPECT_FALSE(ports[0].optional);
    EXPECT_EQ(ports[0].valueKind, ValueKind::any);
    EXPECT_EQ(ports[1].name, "amount");
    EXPECT_EQ(ports[1].type, PortType::Value);
    EXPECT_TRUE(ports[1].optional);
    EXPECT_EQ(ports[1].valueKind, ValueKind::number);
    EXPECT_EQ(ports[2].type, PortType::Curves);
}

TEST(NodeDefinition, FaultsAreReportedAtTheFirstOne) {
    struct Case {
        const char* text;
        std::string message;
    };
    // Shape is told apart from content: a type of 3 gets the shape message, while the text "Hair"
    // is named as unknown. Type names are case-sensitive, so "strands" fails although "Strands" is
    // a type.
    const Case inputCases[] = {
        {"not json", "the definition is not a JSON object"},
        {"[]", "the definition is not a JSON object"},
        {R"({"inputs": {}})", "the definition's inputs are not a list"},
        {R"({"inputs": [{"type": "Mesh"}]})", kInputShape},
        {R"({"inputs": ["strands"]})", kInputShape},
        {R"({"inputs": [{"name": 1}]})", kInputShape},
        {R"({"inputs": [{"name": "a", "type": 3}]})", kInputShape},
        {R"({"inputs": [{"name": "a", "optional": "yes"}]})", kInputShape},
        {R"({"inputs": [{"name": "a", "valueKind": 2}]})", kInputShape},
        {R"({"inputs": [{"name": "a", "type": "Hair"}]})",
         "compound input 'a' has unknown type 'Hair'"},
        {R"({"inputs": [{"name": "a", "type": "strands"}]})",
         "compound input 'a' has unknown type 'strands'"},
        {R"({"inputs": [{"name": "a", "type": "Value", "valueKind": "real"}]})",
         "unknown value kind 'real' (any, number, integer, bool, vec3, choice or text)"},
    };
    for (const Case& c : inputCases)
        EXPECT_EQ(thrownMessage([&] { readDefinitionInputs(c.text); }), c.message) << c.text;

    // An exposed target must be text; a number is refused under the exposed parameter's name.
    const Case exposeCases[] = {
        {"not json", "the definition is not a JSON object"},
        {R"({"expose": []})", "the definition's expose is not an object of name: \"node.param\""},
        {R"({"expose": {"amount": 5}})", "exposed param 'amount' must name node.param"},
    };
    for (const Case& c : exposeCases)
        EXPECT_EQ(thrownMessage([&] { readExposedParams(c.text); }), c.message) << c.text;

    // The graph must be a nested object. The text "{}" is refused even though it would parse as
    // one.
    const Case graphCases[] = {
        {"not json", "the definition is not a JSON object"},
        {"{}", "the definition has no graph"},
        {R"({"graph": "{}"})", "the definition has no graph"},
        {R"({"graph": []})", "the definition has no graph"},
    };
    for (const Case& c : graphCases)
        EXPECT_EQ(thrownMessage([&] { definitionGraph(c.text); }), c.message) << c.text;
}

// The reader does not look for the dot between node and parameter, so "nopoint" comes through
// unchanged, and a caller has to handle a target without one. An absent "expose" gives an empty
// map.
TEST(NodeDefinition, ExposedParamsAreKeptAsWritten) {
    EXPECT_TRUE(readExposedParams("{}").empty());
    const auto exposed =
        readExposedParams(R"({"expose": {"size": "clump1.amount", "raw": "nopoint"}})");
    EXPECT_EQ(exposed,
              (std::map<std::string, std::string>{{"raw", "nopoint"}, {"size", "clump1.amount"}}));
}

TEST(NodeDefinition, TheInnerGraphIsCompactAndReadable) {
    EXPECT_EQ(definitionGraph(R"({"graph": {}})"), "{}");
    // Whitespace goes and keys come out sorted, so "nodes" precedes "output" whatever the order
    // written. Definitions that differ just in layout or key order give the same text.
    EXPECT_EQ(definitionGraph(R"({"graph": { "output" : "x", "nodes" : [] }})"),
              R"({"nodes":[],"output":"x"})");
    EXPECT_EQ(parseGraphDocument(definitionGraph(R"({"graph": {}})")).graph.nodeIds().size(), 10u);
    EXPECT_EQ(parseDefinitionObject(R"({"b": 1, "a": 2})").dump(), R"({"a":2,"b":1})");
}

} // namespace
} // namespace velloran
