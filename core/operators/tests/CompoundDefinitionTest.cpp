/*
 * Checks how parseCompoundDefinition turns JSON text into the ports, exposed params, overrides and
 * inner graph of a compound node. Faults come out as thrown messages, which the tests compare word
 * for word. The parsed result also lists the named inputs that the inner nodes read from outside,
 * including those of nested compounds. Definitions that use the PassProbe node type need
 * registerPassProbe to have run first, since the parser looks node types up while it builds the
 * graph.
 */
#include "operators/CompoundDefinition.h"

#include "compoundFixtures.h"
#include "graph/GraphError.h"
#include "graph/defaultGraphText.h"
#include "graph/readGraphJson.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::thrownMessage;

// An inner graph of one Length node "len" as its output, as definition JSON.
const char* const kLengthGraph =
    R"({"nodes": [{"name": "len", "type": "Length"}], "output": "len"})";

// Wraps extra top-level members around the fixed Length graph. An empty string adds no comma, so
// the text stays valid JSON: "" gives {"graph": ...}, and "expose": {} gives {"graph": ...,
// "expose": {}}.
std::string withLengthGraph(const std::string& members) {
    return std::string(R"({"graph": )") + kLengthGraph + (members.empty() ? "" : ", ") + members +
           "}";
}

TEST(CompoundDefinition, FaultsInTheOrderTheChecksRun) {
    struct Case {
        std::string text;
        std::string message;
    };
    // The rows go from text that is no object, through the graph and the inputs, to the exposed
    // params. Only an object counts as a graph, so a list or text there reads as no graph at all.
    // The last row is well formed as node.param and fails on the node lookup instead.
    const Case cases[] = {
        {"not json", "the definition is not a JSON object"},
        {"[]", "the definition is not a JSON object"},
        {"", "the definition is not a JSON object"},
        {"{}", "the definition has no graph"},
        {R"({"graph": []})", "the definition has no graph"},
        {R"({"graph": "text"})", "the definition has no graph"},
        {withLengthGraph(R"("inputs": {})"), "the definition's inputs are not a list"},
        {withLengthGraph(R"("inputs": [{"type": "Strands"}])"),
         "a compound input needs a \"name\" (text), and may give a \"type\" (text) and "
         "\"optional\" (true or false)"},
        {withLengthGraph(R"("inputs": [{"name": "x", "type": "Foo"}])"),
         "compound input 'x' has unknown type 'Foo'"},
        {withLengthGraph(R"("expose": {"x": 5})"), "exposed param 'x' must name node.param"},
        {withLengthGraph(R"("expose": {"x": "nodot"})"), "exposed param 'x' must name node.param"},
        {withLengthGraph(R"("expose": ["len.keep"])"),
         "the definition's expose is not an object of name: \"node.param\""},
        {withLengthGraph(R"("expose": {"x": "n.keep"})"), "unknown node 'n'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thrownMessage([&] { parseCompoundDefinition(c.text); }), c.message) << c.text;
}

TEST(CompoundDefinition, ReadsPortsAndExposedParams) {
    const auto d = parseCompoundDefinition(withLengthGraph(
        R"("inputs": [{"name": "hair"}, {"name": "g", "type": "Guides", "optional": true}],
           "expose": {"keep": "len.keep", "deep": "len.a.b", "odd": "len."})"));
    ASSERT_EQ(d->inputs.size(), 2u);
    EXPECT_EQ(d->inputs[0].name, "hair");
    // An input that gives no type is a Strands input, and one that gives no "optional" is
    // required.
    EXPECT_EQ(d->inputs[0].type, PortType::Strands);
    EXPECT_FALSE(d->inputs[0].optional);
    EXPECT_EQ(d->inputs[1].type, PortType::Guides);
    EXPECT_TRUE(d->inputs[1].optional);
    // Length's own output port.
    EXPECT_EQ(d->output.name, "out");
    EXPECT_EQ(d->output.type, PortType::Curves);

    // Split at the first dot; the param name is not looked up.
    std::vector<std::string> rows;
    // The rows come out sorted by exposed name, not in the order of the JSON, which lists keep
    // first. "len.a.b" gives node len and param a.b; "len." gives an empty param name and is still
    // accepted.
    for (const auto& [name, target] : d->exposed)
        rows.push_back(name + "=" + target.node + "|" + target.param);
    EXPECT_EQ(rows, (std::vector<std::string>{"deep=len|a.b", "keep=len|keep", "odd=len|"}));

    EXPECT_TRUE(parseCompoundDefinition(withLengthGraph(""))->inputs.empty());
}

TEST(CompoundDefinition, EmptyGraphObjectBuildsTheDefaultGraph) {
    // Whatever the default graph gives with the node types this program registers.
    std::string expected;
    std::vector<std::string> expectedNames;
    // Either outcome is fine as long as both ways of building agree: the same node names, or the
    // same error message. That keeps the test independent of which node types are registered.
    try {
        const auto document = parseGraphDocument(defaultGraphText());
        for (const auto& [name, id] : document.nodeIds)
            expectedNames.push_back(name);
    } catch (const GraphError& e) {
        expected = e.what();
    }
    std::string message;
    std::vector<std::string> names;
    try {
        const auto definition = parseCompoundDefinition(R"({"graph": {}})");
        for (const auto& [name, id] : definition->graph.nodeIds)
            names.push_back(name);
    } catch (const GraphError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, expected);
    EXPECT_EQ(names, expectedNames);
    // Without this, two empty results would match each other and the test would pass having
    // compared nothing.
    EXPECT_FALSE(expected.empty() && expectedNames.empty());
}

TEST(CompoundDefinition, ListsNamedInputsReadFromOutside) {
    optest::registerPassProbe();
    // Input reads "__input:strands" and "__input:iteration": fed by the compound itself.
    EXPECT_TRUE(parseCompoundDefinition(optest::probeDefinition())->readsInputs.empty());

    const auto controlled = parseCompoundDefinition(R"({"graph": {"nodes": [
        {"name": "in", "type": "Input"},
        {"name": "len", "type": "Length", "paramControls": {"fraction": ["share"]}}],
      "connections": [{"from": "in", "to": "len", "input": "strands"}],
      "output": "len"}})");
    // The param control share shows up as "control:share", and the Length node brings in "scalp".
    // The strands read by the Input node is not listed, although this definition declares no
    // inputs.
    EXPECT_EQ(controlled->readsInputs, (std::vector<std::string>{"control:share", "scalp"}));

    // Noise reads no named input of its own: a painted map alone brings in the scalp.
    const auto noise = [](const std::string& params) {
        return parseCompoundDefinition(R"({"graph": {"nodes": [
            {"name": "noise", "type": "Noise", "params": )" +
                                       params + R"(}], "output": "noise"}})")
            ->readsInputs;
    };
    EXPECT_EQ(noise(R"({"amplitude": {"colorSet": "frizz"}})"),
              (std::vector<std::string>{"scalp"}));
    EXPECT_TRUE(noise("{}").empty());
}

TEST(CompoundDefinition, NestedCompoundContributesWhatItReads) {
    const auto d = parseCompoundDefinition(R"({"graph": {"nodes": [
        {"name": "inner", "type": "Compound", "params": {"definition": {"graph": {"nodes": [
            {"name": "in", "type": "Input"},
            {"name": "len", "type": "Length"}],
          "connections": [{"from": "in", "to": "len", "input": "strands"}],
          "output": "len"}}}}],
      "output": "inner"}})");
    // The inner Length's need for the scalp has to travel up through the nested compound, or the
    // outer node would not report an input that its result depends on.
    EXPECT_EQ(d->readsInputs, (std::vector<std::string>{"scalp"}));
}

TEST(CompoundDefinition, LibraryParamsOverrideOnlyInLibraryDefinitions) {
    const std::string params = R"("params": [
        {"name": "keep", "description": "Kept share", "min": 0.25, "max": "high", "softMax": 1},
        {"description": "no name"}, 7, {"name": 3},
        {"name": "bare"}])";
    const auto library = parseCompoundDefinition(withLengthGraph(R"("vlnode": 1, )" + params));
    // Only keep and bare survive: the entry without a name, the bare number 7 and the entry whose
    // name is a number are skipped without an error.
    ASSERT_EQ(library->overrides.size(), 2u);
    const auto& keep = library->overrides.at("keep");
    EXPECT_EQ(keep.description, "Kept share");
    EXPECT_EQ(keep.min, 0.25);
    // "high" is not a number, so this one limit is left unset while the rest of the entry still
    // counts.
    EXPECT_FALSE(keep.max.has_value());
    EXPECT_FALSE(keep.softMin.has_value());
    EXPECT_EQ(keep.softMax, 1.0);
    EXPECT_EQ(library->overrides.at("bare").description, "");

    // The same params list without the "vlnode" member is ignored.
    EXPECT_TRUE(parseCompoundDefinition(withLengthGraph(params))->overrides.empty());
}

TEST(CompoundDefinition, EachParseBuildsItsOwnGraph) {
    const std::string text = withLengthGraph("");
    const auto a = parseCompoundDefinition(text);
    const auto b = parseCompoundDefinition(text);
    EXPECT_NE(a, b);
    // Param values and cached results live with the inner graph, so two compounds with equal text
    // must not share operators.
    EXPECT_NE(&a->graph.graph.nodeOperatorConst(a->graph.nodeId("len")),
              &b->graph.graph.nodeOperatorConst(b->graph.nodeId("len")));
    EXPECT_TRUE(a->heldInputs.empty());
}

} // namespace
} // namespace velloran
