/*
 * Checks the search that finds a parameter's description from a node's JSON. It asks the catalogue
 * first, then a script's own declarations, then follows a compound's exposure to the node inside.
 * Many checks compare pointers, which shows that the search hands back the very object held by the
 * catalogue or the node and not a copy.
 */
#include "graph/nodeParamSpec.h"

#include "UnitProbeOperators.h"
#include "graph/nodeCatalogJson.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Json = nlohmann::ordered_json;
using unitprobe::nestedProbe;

const Json probe = {{"name", "probe"}, {"type", "UnitProbe"}};

Json scriptNode(const std::string& type, const Json& declarations) {
    return Json{{"type", type}, {"params", {{"definition", {{"params", declarations}}}}}};
}

TEST(ScriptParamSpec, FindsTheFirstDeclarationObjectOfAScriptNode) {
    // The 5 is no object and is passed over; of the two entries named r the one at index 1 wins,
    // so the later unit x has no effect.
    const Json declarations = Json::parse(R"([5, {"name":"r"}, {"name":"r","unit":"x"}])");
    const Json script = scriptNode("Script", declarations);
    const Json* r = scriptParamSpec(script, "r");
    ASSERT_NE(r, nullptr);
    // The result points into the script node, so it can be used only while that JSON lives and is
    // not changed.
    EXPECT_EQ(r, &script.at("params").at("definition").at("params").at(1));
    EXPECT_EQ(scriptParamSpec(script, "s"), nullptr);
    // Another type with a definition, or a broken chain, has no declarations.
    EXPECT_EQ(scriptParamSpec(scriptNode("Compound", declarations), "r"), nullptr);
    // Each text breaks the chain at a later link: no params, params as an array, definition as
    // text, and declarations that are an object instead of an array.
    for (const char* text : {R"({"type":"Script"})", R"({"type":"Script","params":[]})",
                             R"({"type":"Script","params":{"definition":"{}"}})",
                             R"({"type":"Script","params":{"definition":{"params":{}}}})"})
        EXPECT_EQ(scriptParamSpec(Json::parse(text), "r"), nullptr) << text;
}

TEST(NodeParamSpec, LooksInTheCatalogueThenTheScriptThenTheExposure) {
    EXPECT_EQ(nodeParamSpec(probe, "length"), catalogParamSpec("UnitProbe", "length"));
    const Json script = scriptNode("Script", Json::parse(R"([{"name":"r","type":"length"}])"));
    EXPECT_EQ(nodeParamSpec(script, "r"), scriptParamSpec(script, "r"));
    // The stand-in Script describes "definition" itself.
    EXPECT_EQ(nodeParamSpec(script, "definition"), catalogParamSpec("Script", "definition"));

    const Json compound = nestedProbe(probe, 1, "offset");
    EXPECT_EQ(nodeParamSpec(compound, "p"), catalogParamSpec("UnitProbe", "offset"));
    EXPECT_EQ(nodeParamKind(compound, "p"), "vec3");
    EXPECT_EQ(nodeParamKind(probe, "count"), "int");
    EXPECT_EQ(nodeParamKind(probe, "nothing"), "");
    // The declaration of r is found, as shown above, but it has a type and no kind, so the answer
    // is empty text.
    EXPECT_EQ(nodeParamKind(script, "r"), "");
}

TEST(NodeParamSpec, ABrokenExposureFindsNothing) {
    // In turn: no dot, an inner node that is absent, a value that is no text, and an inner param
    // that is absent.
    const char* exposures[] = {R"("probe")", R"("ghost.length")", "3", R"("probe.nothing")"};
    for (const char* exposed : exposures) {
        Json compound = unitprobe::compoundAround("c", probe, "");
        compound["params"]["definition"]["expose"]["p"] = Json::parse(exposed);
        EXPECT_EQ(nodeParamSpec(compound, "p"), nullptr) << exposed;
    }
    // Without a dot the whole text names the node and the param is empty.
    Json named = unitprobe::compoundAround("c", probe, "probe");
    EXPECT_EQ(nodeParamSpec(named, "p"), nullptr);
}

TEST(NodeParamSpec, FollowsExposuresWhileTheCompoundIsAtDepth16OrLess) {
    // With the outer compound at depth 0, 17 nested compounds end at depth 16 and still resolve;
    // an eighteenth would sit at depth 17, where the search gives up with null.
    const Json* length = catalogParamSpec("UnitProbe", "length");
    EXPECT_EQ(nodeParamSpec(nestedProbe(probe, 17, "length"), "p"), length);
    EXPECT_EQ(nodeParamSpec(nestedProbe(probe, 18, "length"), "p"), nullptr);
}

} // namespace
} // namespace velloran
