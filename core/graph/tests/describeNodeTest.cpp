/*
 * Checks the description of a single node, which starts from its operator type and is then adapted
 * to what the node stores. Params decide the outputs of Input, Value and Expression nodes; a
 * definition supplies the ports and params of Compounds and Scripts; paramInputs adds inputs. The
 * same description is reached through describeNode with JSON, through parseNodeJson with text and
 * through a GraphJson by node name. Many results are compared as dumped text, so an extra or
 * missing member fails as well.
 */
#include "graph/describeNode.h"

#include "GraphTestOperators.h"
#include "LibraryListing.h"
#include "graph/GraphJson.h"
#include "graph/operatorCatalogue.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using graphtest::thrownMessage;
using nlohmann::json;

// The described param of that name; null when the description lists none.
json paramNamed(const json& description, const std::string& name) {
    for (const json& param : description.at("params"))
        if (param.at("name") == name)
            return param;
    return nullptr;
}

std::vector<std::string> paramNames(const json& description) {
    std::vector<std::string> names;
    for (const json& param : description.at("params"))
        names.push_back(param.at("name").get<std::string>());
    return names;
}

// The definition is stored as JSON here; a case further down stores it as text, which must read
// the same.
json compound(json definition) {
    return {
        {"name", "c"}, {"type", "Compound"}, {"params", {{"definition", std::move(definition)}}}};
}

// A definition whose output lies `depth` Compounds down, in a Guides node.
json nestedDefinition(int depth) {
    // Depth 0 is a graph that outputs the Guides node g itself; each pass below puts it inside one
    // more Compound that is the output of its graph.
    json definition = {
        {"graph", {{"output", "g"}, {"nodes", {{{"name", "g"}, {"type", "Guides"}}}}}}};
    for (int level = 0; level < depth; ++level)
        definition = {{"graph",
                       {{"output", "c"},
                        {"nodes",
                         {{{"name", "c"},
                           {"type", "Compound"},
                           {"params", {{"definition", definition}}}}}}}}};
    return definition;
}

TEST(DescribeNode, StartsFromTheTypeAndTellsTheVersion) {
    // A null version stands for a node that stores none.
    struct Case {
        json version;
        int64_t nodeVersion;
        bool outdated;
    };
    // The type is at version 3. An integer is taken as stored, so 1 is outdated, while 5 is newer
    // and is not. The float 2.0 does not count as a version: like a missing one it gives 3, where
    // reading it as 2 would have made the node outdated.
    const Case cases[] = {
        {1, 1, true}, {2.0, 3, false}, {nullptr, 3, false}, {5, 5, false}, {3, 3, false}};
    for (const Case& c : cases) {
        json node = {{"name", "v"}, {"type", "Versioned"}};
        if (!c.version.is_null())
            node["version"] = c.version;
        const json description = describeNode(node);
        EXPECT_EQ(description.at("nodeVersion"), c.nodeVersion) << c.version;
        EXPECT_EQ(description.at("outdated"), c.outdated) << c.version;
        EXPECT_EQ(nodeVersion(node, operatorDescription("Versioned")), c.nodeVersion);
    }
    // Split has two outputs, and both must come through from the type unchanged.
    json plain = describeNode({{"type", "Split"}, {"version", 1}});
    const json type = operatorDescription("Split");
    EXPECT_EQ(plain.at("outputs"), type.at("outputs"));
    // The two members that describeNode adds are taken out, so that the rest can be compared with
    // the type as a whole.
    plain.erase("nodeVersion");
    plain.erase("outdated");
    EXPECT_EQ(plain, type) << "an ordinary node changes nothing else";

    EXPECT_EQ(thrownMessage([] {
                  describeNode({{"type", "Nope"}});
              }),
              "unknown operator type 'Nope'");
    EXPECT_EQ(thrownMessage([] { describeNode(json::object()); }), "unknown operator type ''");
}

TEST(DescribeNode, InputValueAndExpressionOutputsFollowTheirParams) {
    struct Case {
        json node;
        const char* output;
    };
    // valueKind appears only with the type Value. An Input set to Value does not know what it will
    // be given and says any; a Value node tells its kind, and number when none is stored.
    const Case cases[] = {
        {{{"type", "Input"}, {"params", {{"type", "Value"}}}},
         R"({"name":"out","type":"Value","valueKind":"any"})"},
        {{{"type", "Input"}, {"params", {{"type", "Guides"}}}},
         R"({"name":"out","type":"Guides"})"},
        {{{"type", "Input"}}, R"({"name":"out","type":"Strands"})"},
        {{{"type", "Value"}, {"params", {{"kind", "vec3"}}}},
         R"({"name":"value","type":"Value","valueKind":"vec3"})"},
        {{{"type", "Value"}}, R"({"name":"value","type":"Value","valueKind":"number"})"},
        {{{"type", "Expression"}}, R"({"name":"value","type":"Value","valueKind":"number"})"},
    };
    for (const Case& c : cases) {
        const json description = describeNode(c.node);
        EXPECT_EQ(description.at("output").dump(), c.output) << c.node.dump();
        // output and outputs tell the same thing twice and must be changed together.
        EXPECT_EQ(description.at("outputs"), json::array({description.at("output")}));
    }
}

TEST(DescribeNode, CompoundPortsComeFromItsDefinition) {
    // Shared by several cases: a graph whose output is a Guides node, so that the Compound gives
    // Guides and not its type's own Strands.
    const json inner = {{"output", "n"}, {"nodes", {{{"name", "n"}, {"type", "Guides"}}}}};
    const json inputNode = {{"name", "i"}, {"type", "Input"}, {"params", {{"type", "Value"}}}};
    const json inputGraph = {{"output", "i"}, {"nodes", json::array({inputNode})}};
    struct Case {
        json definition;
        const char* inputs;
        const char* outputType;
    };
    // Each case gives a definition, the dumped inputs and the type of the output. In the second,
    // the 4 among the inputs is dropped, while the entry with nothing but optional is kept and
    // filled in with the type Strands.
    const Case cases[] = {
        {{{"graph", inner}}, "[]", "Guides"},
        {{{"inputs", {{{"name", "k"}, {"type", "Value"}}, 4, {{"optional", true}}}},
          {"graph", inner}},
         R"([{"name":"k","optional":false,"type":"Value","valueKind":"any"},)"
         R"({"name":"","optional":true,"type":"Strands"}])",
         "Guides"},
        // An output naming no inner node gives strands; an inner Input gives its type.
        {{{"graph", {{"output", "gone"}}}}, "[]", "Strands"},
        {{{"graph", inputGraph}}, "[]", "Value"},
        // A pass-through output gives what feeds it inside, through a chain; unfed, or in a
        // cycle, it stays generic.
        {{{"graph",
           {{"output", "b"},
            {"nodes",
             {{{"name", "g"}, {"type", "Input"}, {"params", {{"type", "Guides"}}}},
              {{"name", "a"}, {"type", "CurvesShift"}},
              {{"name", "b"}, {"type", "CurvesShift"}}}},
            {"connections",
             {{{"from", "g"}, {"to", "a"}, {"input", "in"}},
              {{"from", "a"}, {"to", "b"}, {"input", "in"}}}}}}},
         "[]",
         "Guides"},
        {{{"graph", {{"output", "a"}, {"nodes", {{{"name", "a"}, {"type", "CurvesShift"}}}}}}},
         "[]",
         "Curves"},
        {{{"graph",
           {{"output", "a"},
            {"nodes",
             {{{"name", "a"}, {"type", "CurvesShift"}}, {{"name", "b"}, {"type", "CurvesShift"}}}},
            {"connections",
             {{{"from", "b"}, {"to", "a"}, {"input", "in"}},
              {{"from", "a"}, {"to", "b"}, {"input", "in"}}}}}}},
         "[]",
         "Curves"},
        // A library node whose file is missing: one Strands input.
        {{{"vlnode", 1}, {"id", "ghost.none"}},
         R"([{"name":"strands","optional":false,"type":"Strands"}])",
         "Strands"},
        // Without a graph a library node gives its first input's type.
        {{{"vlnode", 1},
          {"id", "ghost.none"},
          {"inputs", {{{"name", "guides"}, {"type", "Guides"}}}}},
         R"([{"name":"guides","optional":false,"type":"Guides"}])",
         "Guides"},
        // An inner output node of no known type: a library node falls back on its inputs.
        {{{"vlnode", 1},
          {"id", "lib.x"},
          {"inputs", {{{"name", "c"}, {"type", "Curves"}}}},
          {"graph", {{"output", "n"}, {"nodes", {{{"name", "n"}, {"type", "Gone"}}}}}}},
         R"([{"name":"c","optional":false,"type":"Curves"}])",
         "Curves"},
        {nestedDefinition(16), "[]", "Guides"},
        // The output node met at depth 16 is a Compound: its type's own output.
        {nestedDefinition(17), "[]", "Strands"},
    };
    // compound() adds one more level around each definition, so the depth counted from the
    // described node starts outside the table's own nesting.
    for (const Case& c : cases) {
        const json description = describeNode(compound(c.definition));
        EXPECT_EQ(description.at("inputs").dump(), c.inputs) << c.definition.dump();
        EXPECT_EQ(description.at("output").at("type"), c.outputType) << c.definition.dump();
        EXPECT_EQ(description.at("outputs"), json::array({description.at("output")}));
    }
    // Without the library marker there is nothing to fall back on: the same unknown inner type
    // that gave Curves above throws here.
    EXPECT_EQ(
        thrownMessage([&] {
            describeNode(compound(
                {{"graph", {{"output", "n"}, {"nodes", {{{"name", "n"}, {"type", "Gone"}}}}}}}));
        }),
        "unknown operator type 'Gone'");
    // The definition may be stored as text.
    EXPECT_EQ(describeNode(compound(json({{"graph", inner}}).dump())).at("output").at("type"),
              "Guides");
}

TEST(DescribeNode, ExposedParamsTakeTheInnerDescriptionUnderTheirNames) {
    // useMask and amount are stored on the inner node, so their values and not the type's defaults
    // have to show up outside.
    const json innerGraph = {
        {"nodes",
         {{{"name", "noise1"}, {"type", "Noise"}, {"params", {{"useMask", true}, {"amount", 0.5}}}},
          {{"name", "fly"}, {"type", "Flyaway"}}}}};
    // Each entry maps an outer name to an inner node and param. The three lost ones name no node,
    // no param of that node, or no text at all, and are left out without an error.
    const json definition = {{"graph", innerGraph},
                             {"expose",
                              {{"b", "noise1.useMask"},
                               {"a", "noise1.useMask"},
                               {"c", "noise1.mask"},
                               {"strength", "noise1.amount"},
                               {"how", "fly.combine"},
                               {"lost1", "nobody.amount"},
                               {"lost2", "noise1.nothing"},
                               {"lost3", 7}}}};
    const json description = describeNode(compound(definition));
    // The order follows the inner nodes and their params, not the exposed names: strength (amount)
    // comes before a and b (both useMask), and how comes last because fly is the second node. Two
    // names for one param are sorted.
    EXPECT_EQ(paramNames(description),
              (std::vector<std::string>{"definition", "strength", "a", "b", "c", "how"}));
    const json a = paramNamed(description, "a");
    EXPECT_EQ(a.at("description"), " (exposed noise1.useMask)");
    EXPECT_EQ(a.at("default"), true) << "the inner node's value";
    EXPECT_EQ(a.at("port").dump(), R"({"type":"Value","valueKind":"bool"})");
    EXPECT_EQ(paramNamed(description, "b").at("description"), " (exposed noise1.useMask)");
    // Inside, mask depends on useMask. Outside that name does not exist, so the condition is
    // rewritten to an exposed name, the first of the two.
    EXPECT_EQ(paramNamed(description, "c").at("showWhen").at("param"), "a");
    EXPECT_EQ(paramNamed(description, "c").at("port").dump(),
              R"({"type":"Value","valueKind":"text"})");
    const json strength = paramNamed(description, "strength");
    EXPECT_EQ(strength.at("description"), "How far points move (mappable) (exposed noise1.amount)");
    EXPECT_EQ(strength.at("default"), 0.5);
    // The inner param is mappable, yet from outside a Compound it takes a number Value and no
    // Field.
    EXPECT_EQ(strength.at("port").dump(), R"({"type":"Value","valueKind":"number"})");
    EXPECT_EQ(paramNamed(description, "how").at("port").dump(),
              R"({"type":"Value","valueKind":"choice"})");

    // Both names have to go: they expose the param that the condition of c needs. With neither
    // left, the condition is dropped, since it would name a param the Compound does not have.
    json withoutControl = definition;
    withoutControl["expose"].erase("a");
    withoutControl["expose"].erase("b");
    EXPECT_FALSE(paramNamed(describeNode(compound(withoutControl)), "c").contains("showWhen"));
}

TEST(DescribeNode, LibraryNodesTakeTheirFilesLabelsAndLimits) {
    // The params list belongs to the library file and refines exposed params by name: strength
    // gets a label and limits on top of what noise1.amount supplies. The entry named 3 matches
    // nothing and must not disturb the others.
    const json definition = {{"vlnode", 1},
                             {"id", "me.noise"},
                             {"version", 2},
                             {"label", "Soft Noise"},
                             {"graph", {{"nodes", {{{"name", "noise1"}, {"type", "Noise"}}}}}},
                             {"expose", {{"strength", "noise1.amount"}}},
                             {"params",
                              {{{"name", "strength"},
                                {"label", "Strength"},
                                {"description", ""},
                                {"min", -1},
                                {"max", "2"}},
                               {{"name", 3}}}}};
    // A named variable lives to the end of the test; a temporary would be destroyed before
    // describeNode runs.
    const testkit::LibraryListing listing({testkit::entry("me.noise", definition.dump())});
    const json description = describeNode(compound(definition));
    const json strength = paramNamed(description, "strength");
    EXPECT_EQ(strength.at("label"), "Strength");
    // The file gives no wording of its own for this param, so the inner description stays, with
    // the note on where it comes from.
    EXPECT_EQ(strength.at("description"), "How far points move (mappable) (exposed noise1.amount)");
    EXPECT_EQ(strength.at("min"), -1);
    EXPECT_FALSE(strength.contains("max")) << "a limit that is not a number is not taken";
    EXPECT_EQ(description.at("label"), "Soft Noise");
    // The listed file is the very definition the node stores, version 2 in both, so there is
    // nothing newer to offer.
    EXPECT_EQ(description.at("library").at("updateAvailable"), false);
    EXPECT_EQ(description.at("library").at("latest"), 2);
}

TEST(DescribeNode, ScriptsListWhatTheirScriptDeclares) {
    // The input is Guides on purpose: a library Compound without a graph would take its output
    // type from it, and the last check shows that a Script does not.
    const json definition = {
        {"vlnode", 1},
        {"id", "me.script"},
        {"script", "run"},
        {"inputs", {{{"name", "guides"}, {"type", "Guides"}, {"optional", true}}}},
        {"params",
         {{{"name", "gain"}, {"default", 2.5}, {"label", "Gain"}},
          {{"name", "bias"}, {"default", 1}}}}};
    const json description =
        describeNode({{"type", "Script"}, {"params", {{"definition", definition}}}});
    EXPECT_EQ(description.at("inputs").dump(),
              R"([{"name":"guides","optional":true,"type":"Guides"}])");
    // Declared params follow the definition in the order of declaration; sorted by name, bias
    // would come before gain.
    EXPECT_EQ(paramNames(description), (std::vector<std::string>{"definition", "gain", "bias"}));
    EXPECT_EQ(paramNamed(description, "gain").at("label"), "Gain");
    EXPECT_EQ(paramNamed(description, "gain").at("default"), 2.5);
    EXPECT_EQ(description.at("scriptNode"), true);
    EXPECT_EQ(description.at("library").at("kind"), "script");
    // The output comes from the operator type, whatever inputs the script declares.
    EXPECT_EQ(description.at("output"), operatorDescription("Script").at("output"));
}

TEST(DescribeNode, ParamInputsBecomeOptionalInputs) {
    // The list mixes a text param, an entry that is no name, a mappable param and a name Clump
    // does not have.
    const json description =
        describeNode({{"type", "Clump"}, {"paramInputs", {"width", 7, "amount", "nothing"}}});
    const json inputs = description.at("inputs");
    // Two inputs of Clump itself plus three names; the 7 is skipped. This has to be an ASSERT,
    // because indexing a const json array past its end is undefined.
    ASSERT_EQ(inputs.size(), 5u);
    EXPECT_EQ(inputs[2].dump(),
              R"({"name":"width","optional":true,"param":true,"type":"Value","valueKind":"text"})");
    // A mappable param takes a Field, unlike width, which takes a Value of its own kind.
    EXPECT_EQ(inputs[3].dump(), R"({"name":"amount","optional":true,"param":true,"type":"Field"})");
    // An unknown name still gets a port, with Field as its type, so the entry stays visible in the
    // description.
    EXPECT_EQ(inputs[4].dump(),
              R"({"name":"nothing","optional":true,"param":true,"type":"Field"})");
    // A single name outside a list is ignored, which leaves the two inputs of the type.
    EXPECT_EQ(describeNode({{"type", "Clump"}, {"paramInputs", "width"}}).at("inputs").size(), 2u);
}

TEST(DescribeNode, DefinitionsReadAsObjects) {
    struct Case {
        json node;
        json definition;
    };
    // An object is returned as it is and text is parsed. Broken text, a number and a node without
    // params all give an empty object, so a caller can look up members without checking first.
    const Case cases[] = {
        {{{"params", {{"definition", {{"graph", json::object()}}}}}}, {{"graph", json::object()}}},
        {{{"params", {{"definition", R"({"script":"x"})"}}}}, {{"script", "x"}}},
        {{{"params", {{"definition", "{"}}}}, json::object()},
        {{{"params", {{"definition", 3}}}}, json::object()},
        {json::object(), json::object()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nodeDefinition(c.node), c.definition) << c.node.dump();
    // The tolerance ends at params itself: value() works on objects, so a number there throws from
    // the JSON library.
    EXPECT_EQ(thrownMessage([] {
                  nodeDefinition({{"params", 4}});
              }),
              "[json.exception.type_error.306] cannot use value() with number");
}

TEST(DescribeNode, FreeStandingNodesAreJsonObjects) {
    for (const char* text : {"[]", "{", "", "3"})
        EXPECT_EQ(thrownMessage([&] { parseNodeJson(text); }), "a node is a JSON object") << text;
    const json node = {{"type", "Input"}, {"params", {{"type", "Guides"}}}};
    // Despite its name, parseNodeJson returns the text of the description and not the node it
    // parsed.
    EXPECT_EQ(parseNodeJson(node.dump()), describeNode(node).dump());

    // Inside a graph the node is found by name first, and an unknown name fails with the graph's
    // own message.
    GraphJson graph = parseGraphJson(R"({"nodes": [{"name": "s", "type": "Split"}]})");
    EXPECT_EQ(graph.nodeDescriptionText("s"), describeNode(graph.findNode("s")).dump());
    EXPECT_EQ(graph.outputNames("s"), (std::vector<std::string>{"out", "guides"}));
    EXPECT_EQ(thrownMessage([&] { graph.nodeDescriptionText("x"); }), "no node named 'x'");
}

} // namespace
} // namespace velloran
