/*
 * Pins down which inner params of an inserted look are offered on its Compound, and under what
 * names. The tests go from the helpers (type order, unique names, node lookup) to
 * chooseExposedParams itself, first with a preset that lists its choice and then with the
 * automatic one. Most cases run through chosen, which flattens each result to a short text so that
 * order, name and target are compared at once. Node lists come from the shared node fixture.
 */
#include "presets/chooseExposedParams.h"

#include "presetGraphFixtures.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using presettest::node;
using Json = nlohmann::ordered_json;

// Names treated as taken from the start, so no exposed param may be called "repeat", for instance.
const std::set<std::string> compoundNames{"definition", "repeat", "strands"};

// The choices as "name=node.param" texts.
std::vector<std::string> chosen(const Json& preset, const Json& nodes) {
    // The set is passed unchanged for each call, so names used in one case do not affect the next.
    std::vector<std::string> texts;
    for (const ExposedParam& param : chooseExposedParams(preset, nodes, compoundNames))
        texts.push_back(param.name + "=" + param.node + "." + param.param);
    return texts;
}

using Texts = std::vector<std::string>;

// The order is part of the contract, as the automatic choice follows it: reordering the list
// changes which params are offered.
TEST(LookNodeTypes, TwelveInOrderOfPreference) {
    EXPECT_EQ(lookNodeTypes(), (Texts{"Clump", "Wet", "Curl", "Noise", "Braid", "Tangle", "Flyaway",
                                      "Gravity", "Bend", "Length", "HairColor", "Width"}));
}

TEST(UniqueExposedName, FallsBackToTheNodeAndParamName) {
    // The calls share this set and depend on their order: each returned name is added to it, which
    // makes the next equal request clash. "strength" is free once, then "clump2Strength" is used,
    // then the same with 2 and 3 appended. "repeat" clashes at once because it is reserved, and an
    // empty name goes straight to the node and param form.
    std::set<std::string> taken = compoundNames;
    EXPECT_EQ(uniqueExposedName("strength", "clump1", "strength", taken), "strength");
    EXPECT_EQ(uniqueExposedName("strength", "clump2", "strength", taken), "clump2Strength");
    EXPECT_EQ(uniqueExposedName("strength", "clump2", "strength", taken), "clump2Strength2");
    EXPECT_EQ(uniqueExposedName("strength", "clump2", "strength", taken), "clump2Strength3");
    EXPECT_EQ(uniqueExposedName("repeat", "noise", "repeat", taken), "noiseRepeat");
    EXPECT_EQ(uniqueExposedName("", "noise", "amplitude", taken), "noiseAmplitude");
    EXPECT_EQ(taken.count("clump2Strength2"), 1u);
}

TEST(FindExposableNode, SkipsInputNodes) {
    // Two nodes are named "strands". The Input comes first but is passed over, so the Clump is
    // found; the bare 3 shows that elements which are no objects are tolerated.
    const Json nodes =
        Json::array({3, node("strands", "Input"), node("strands", "Clump"), node("a", "Noise")});
    ASSERT_NE(findExposableNode(nodes, "strands"), nullptr);
    EXPECT_EQ(findExposableNode(nodes, "strands")->at("type"), "Clump");
    EXPECT_EQ(findExposableNode(nodes, "b"), nullptr);
    EXPECT_EQ(findExposableNode(Json::object(), "a"), nullptr);
}

TEST(ChooseExposedParams, AListedChoiceReplacesTheAutomaticOne) {
    const Json nodes = Json::array(
        {node("strands", "Input"), node("c1", "Clump"), node("n", "Noise"), node("m", "Map")});
    // An empty list is still a choice: nothing is exposed, and the automatic pick does not step
    // in.
    EXPECT_TRUE(chosen(Json{{"exposed", Json::array()}}, nodes).empty());
    // The first four entries yield nothing: an Input node, a node that is not there, an unknown
    // param and a bare number. The name "repeat" is reserved, so that entry becomes "c1Strength",
    // and the second entry for the same param is dropped. The name 4 is no text, so the param's
    // own name is used.
    const Json listed = Json::array({
        Json{{"node", "strands"}, {"param", "name"}},
        Json{{"node", "outside"}, {"param", "strength"}},
        Json{{"node", "c1"}, {"param", "bogus"}},
        7,
        Json{{"node", "c1"}, {"param", "strength"}, {"name", "repeat"}},
        Json{{"node", "c1"}, {"param", "strength"}, {"name", "again"}},
        Json{{"node", "c1"}, {"param", "centersFrom"}, {"name", 4}},
        Json{{"node", "n"}, {"param", "amplitude"}, {"name", "size"}},
        Json{{"node", "n"}, {"param", "frequency"}},
        Json{{"node", "n"}, {"param", "octaves"}},
        Json{{"node", "n"}, {"param", "mode"}},
        Json{{"node", "m"}, {"param", "min"}},
        Json{{"node", "m"}, {"param", "max"}},
    });
    // Eight results show that the limit of six does not apply to a listed choice, and "octaves"
    // that a listed param may be an advanced one.
    EXPECT_EQ(chosen(Json{{"exposed", listed}}, nodes),
              (Texts{"c1Strength=c1.strength", "centersFrom=c1.centersFrom", "size=n.amplitude",
                     "frequency=n.frequency", "octaves=n.octaves", "mode=n.mode", "min=m.min",
                     "max=m.max"}));
    // "exposed" that is no array leaves the choice automatic.
    for (const Json& exposed : {Json::object(), Json(3)})
        EXPECT_EQ(chosen(Json{{"exposed", exposed}}, nodes),
                  (Texts{"strength=c1.strength", "amplitude=n.amplitude"}));
    // A "node" of the wrong kind is an error, unlike a "name" of the wrong kind, which is ignored
    // above.
    EXPECT_THROW(chosen(Json{{"exposed", {{{"node", 1}, {"param", "x"}}}}}, nodes),
                 Json::type_error);
}

TEST(ChooseExposedParams, LookTypesComeFirstAndSixAtMost) {
    // The Clump comes before the Noise although it stands later in the array, and Interpolate,
    // which is no look type, follows both. Output, Compound, Expression and the unknown type offer
    // nothing.
    const Json nodes = Json::array({node("n", "Noise"), node("i", "Interpolate"),
                                    node("c", "Clump"), node("o", "Output"), node("k", "Compound"),
                                    node("e", "Expression"), node("u", "Unknown")});
    EXPECT_EQ(chosen(Json::object(), nodes),
              (Texts{"strength=c.strength", "amplitude=n.amplitude", "neighbors=i.neighbors"}));
    // Eight equal nodes meet the limit: the first six are taken in array order, and only the first
    // gets the plain name.
    Json clumps = Json::array();
    for (int i = 1; i <= 8; ++i)
        clumps.push_back(node("clump" + std::to_string(i), "Clump"));
    EXPECT_EQ(chosen(Json::object(), clumps),
              (Texts{"strength=clump1.strength", "clump2Strength=clump2.strength",
                     "clump3Strength=clump3.strength", "clump4Strength=clump4.strength",
                     "clump5Strength=clump5.strength", "clump6Strength=clump6.strength"}));
}

TEST(ChooseExposedParams, SkipsParamsThatAreDrivenAdvancedOrText) {
    // An input on a, a control on b and an expression text on c each rule out "strength", so
    // "count" is taken instead, prefixed with the node name from the second one on. The plain
    // number on d does not count as driven, so "strength" is offered there and its short name is
    // still free.
    const Json nodes = Json::array({
        node("a", "Clump", {{"paramInputs", {"strength"}}}),
        node("b", "Clump", {{"paramControls", {{"strength", "s"}}}}),
        node("c", "Clump", {{"params", {{"strength", "=expr"}}}}),
        node("d", "Clump", {{"params", {{"strength", 0.5}}}}),
        // octaves (advanced) is passed over after the two driven params.
        node("n", "Noise", {{"paramInputs", {"amplitude", "frequency"}}}),
    });
    EXPECT_EQ(chosen(Json::object(), nodes),
              (Texts{"count=a.count", "bCount=b.count", "cCount=c.count", "strength=d.strength",
                     "fraction=n.fraction"}));
}

} // namespace
} // namespace velloran
