/*
 * Follows a node parameter in the graph's JSON to the map that feeds it, and checks the calls that
 * link, create and open such maps. Finding a target gives a map name and kind, or the reason it
 * cannot be painted; paintableMapFor turns that reason into an exception. Linking rewrites the
 * graph text, and preparing a parameter either keeps a linked map or makes a new one and links it.
 * The graphs are built from small JSON pieces and the results compared as text or as plain values.
 */
#include "brush/paintTarget.h"

#include "brush/graphJsonObject.h"
#include "brush/linkParamToMap.h"
#include "brush/paintableMaps.h"
#include "brush/prepareParamMap.h"
#include "brush/scalpMapValues.h"
#include "guides/GuideHierarchy.h"

#include <nlohmann/json.hpp>

#include "brushFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace velloran {
namespace {

using nlohmann::json;

ScalpMap textureMap(const std::string& path) {
    ScalpMap map;
    map.kind = "texture";
    map.texture = path;
    return map;
}

// A vertex map "dens", texture maps "t2" and "t1" of one image, "tex" of another.
ScalpMaps groomMaps() {
    // Here t2 is added before t1 although both use one image, so a lookup by image that answers t1
    // goes by name and not by the order of insertion.
    ScalpMaps maps;
    maps["dens"].values = {0.5f, 0.5f, 0.5f};
    maps["t2"] = textureMap("hair.png");
    maps["t1"] = textureMap("hair.png");
    maps["tex"] = textureMap("tex.png");
    return maps;
}

// A graph of node n (its "density" holding `density`) with the extra nodes and wires given.
std::string graphText(const json& density, const std::vector<json>& nodes = {},
                      const std::vector<json>& connections = {}) {
    // The extra nodes come first and n is added last; linkedParams depends on that when it reads
    // the final node.
    json all = nodes;
    all.push_back({{"name", "n"}, {"type", "Thing"}, {"params", {{"density", density}}}});
    return json{{"nodes", all}, {"connections", connections}}.dump();
}

// A wire runs from one node to a named input of another, and that input shares its name with the
// parameter it drives.
json wire(const char* from, const char* to, const char* input) {
    return {{"from", from}, {"to", to}, {"input", input}};
}

TEST(paintTarget, FindsTheMapAParameterReadsOrSaysWhyNot) {
    const json scatter = {{"name", "s"}, {"type", "Scatter"}};
    const json mapNode = {{"name", "m"}, {"type", "Map"}, {"params", {{"name", "dens"}}}};
    const json bareMap = {{"name", "m"}, {"type", "Map"}};
    const json nullMap = {{"name", "m"}, {"type", "Map"}, {"params", {{"name", nullptr}}}};
    // The expected fields are map name, kind and reason. A reason beside a map name means the
    // parameter names a map the groom lacks; three empty fields mean a plain value that a map
    // could take over.
    struct Case {
        const char* what;
        std::string graph;
        PaintTarget expected;
    };
    // Wires are looked at before the parameter's own value, so a Scatter wire hides a colour set.
    // A wire whose source is not in the graph is passed over: ghost has no node, and the wire from
    // m after it is the one used. A Map node with no name, or a null one, falls back to mask.
    const Case cases[] = {
        {"a wire from a Scatter wins over a map reference",
         graphText({{"colorSet", "dens"}}, {scatter}, {wire("s", "n", "density")}),
         {"", "", "is driven by s: disconnect it to paint it"}},
        {"a wire from a Map node reads its map",
         graphText(0.5, {mapNode}, {wire("ghost", "n", "density"), wire("m", "n", "density")}),
         {"dens", "vertices", ""}},
        {"a Map node without params reads mask",
         graphText(0.5, {bareMap}, {wire("m", "n", "density")}),
         {"mask", "", "reads mask, which is no map of the groom"}},
        {"a Map node's null name reads mask",
         graphText(0.5, {nullMap}, {wire("m", "n", "density")}),
         {"mask", "", "reads mask, which is no map of the groom"}},
        {"wires into other inputs do not count",
         graphText(0.5, {scatter}, {wire("s", "n", "strands"), wire("s", "x", "density")}),
         {"", "", ""}},
        {"a guide layer needs no hierarchy",
         graphText({{"guide", "clump"}}),
         {"clump", "guides", ""}},
        {"a color set of a texture map", graphText({{"colorSet", "tex"}}), {"tex", "texture", ""}},
        {"an unknown color set",
         graphText({{"colorSet", "nope"}}),
         {"nope", "", "reads the color set nope, which is no map of the groom"}},
        {"an image of two maps gives the first by name",
         graphText({{"texture", "hair.png"}}),
         {"t1", "texture", ""}},
        {"an unknown image",
         graphText({{"texture", "x.png"}}),
         {"", "", "reads the image x.png, which is no map of the groom"}},
        {"an expression",
         graphText({{"expr", 1}}),
         {"", "", "is driven by an expression or a channel"}},
        {"a plain number", graphText(0.5), {"", "", ""}},
        {"a ramp array", graphText(json::array({0, 1})), {"", "", ""}},
    };
    const ScalpMaps maps = groomMaps();
    for (const Case& c : cases) {
        const json graph = graphJsonObject(c.graph);
        // No hierarchy is passed, so a guide reference must be accepted on its own word, without
        // looking up the attribute.
        const PaintTarget found =
            paintTarget(graph, nodeNamed(graph, "n"), maps, nullptr, "density");
        EXPECT_EQ(found.mapName, c.expected.mapName) << c.what;
        EXPECT_EQ(found.kind, c.expected.kind) << c.what;
        EXPECT_EQ(found.reason, c.expected.reason) << c.what;
    }
}

TEST(paintTarget, KindsComeFromTheMapsThenTheGuideAttributes) {
    GuideHierarchy hierarchy;
    const uint32_t group = hierarchy.addGroup("primary", 0);
    // The attribute is set on the one guide, which is enough for its name to count as a guide
    // layer.
    hierarchy.setAttribute(hierarchy.addGuide(group, {{0, 0, 0}, {0, 0, 1}}, {}), "layer", 0.5f);
    const ScalpMaps maps = groomMaps();
    EXPECT_EQ(mapKind(maps, &hierarchy, "layer"), "guides");
    // The same name is unknown once the hierarchy is left out, since no scalp map is called layer.
    EXPECT_EQ(mapKind(maps, nullptr, "layer"), "");
    EXPECT_EQ(mapKind(maps, &hierarchy, "t1"), "texture");
    // A colour set that names no scalp map is looked up among the guide attributes before it is
    // reported as unknown.
    EXPECT_EQ(paintableMapFor(graphText({{"colorSet", "layer"}}), maps, &hierarchy, "n", "density"),
              (std::pair<std::string, std::string>{"layer", "guides"}));
}

TEST(paintTarget, PaintableMapForExplainsWhatCannotBePainted) {
    const ScalpMaps maps = groomMaps();
    // An empty graph, as text or as an empty object, is no error: the answer is a pair of empty
    // strings. In a graph that has nodes, an unknown node name does throw.
    EXPECT_EQ(paintableMapFor("", maps, nullptr, "scatter", "density"),
              (std::pair<std::string, std::string>{}));
    EXPECT_EQ(paintableMapFor("{}", maps, nullptr, "scatter", "density"),
              (std::pair<std::string, std::string>{}));
    // This text parses as JSON, but a graph has to be an object, so an array is refused with the
    // same message as broken text.
    EXPECT_EQ(
        brushtest::thrownMessage([&] { paintableMapFor("[1]", maps, nullptr, "n", "density"); }),
        "the graph is not valid JSON");
    EXPECT_EQ(
        brushtest::thrownMessage([&] { paintableMapFor("{", maps, nullptr, "n", "density"); }),
        "the graph is not valid JSON");
    EXPECT_EQ(brushtest::thrownMessage(
                  [&] { paintableMapFor(graphText(1), maps, nullptr, "zz", "density"); }),
              "the graph has no node named zz");
    // The reason found for the parameter is thrown with node and parameter in front, so the
    // message reads as a sentence.
    EXPECT_EQ(brushtest::thrownMessage([&] {
                  paintableMapFor(graphText({{"expr", 1}}), maps, nullptr, "n", "density");
              }),
              "n.density is driven by an expression or a channel");
    // The strength has a number of its own here, but the wire from feed takes precedence over it
    // and blocks painting.
    const std::string wired =
        json{{"nodes",
              {{{"name", "feed"}, {"type", "Noise"}},
               {{"name", "clump"}, {"type", "Clump"}, {"params", {{"strength", 0.5}}}}}},
             {"connections", {wire("feed", "clump", "strength")}}}
            .dump();
    EXPECT_EQ(brushtest::thrownMessage(
                  [&] { paintableMapFor(wired, maps, nullptr, "clump", "strength"); }),
              "clump.strength is driven by feed: disconnect it to paint it");
    // Empty graph text still gives a node name for the type, while a graph that merely lacks such
    // a node gives an empty string.
    EXPECT_EQ(graphNodeOfType("", "Scatter"), "scatter");
    EXPECT_EQ(graphNodeOfType(graphText(1), "Scatter"), "");
}

// Reads the last node's parameters, so it fits graphs where the linked node comes last, as
// graphText builds them.
json linkedParams(const std::string& text) {
    return graphJsonObject(text).at("nodes").back().at("params");
}

TEST(linkParamToMap, WritesTheReferenceFromZeroToTheParamsNumber) {
    const ScalpMaps maps = groomMaps();
    // The old number becomes the top of the range, so 0.7 gives 0 to 0.7. JSON objects are dumped
    // with their keys in alphabetical order, which makes comparing the text dependable.
    EXPECT_EQ(linkedParams(linkParamToMap(graphText(0.7), maps, "n", "density", "dens", "vertices"))
                  .at("density")
                  .dump(),
              R"({"colorSet":"dens","component":"r","max":0.7,"min":0.0})");
    // A texture map is referenced by its image path and not by its map name. The old value is no
    // number, so the range ends at 1.0. The comparison is by text, so min must be the integer 0
    // here, where the other kinds write 0.0.
    EXPECT_EQ(linkedParams(linkParamToMap(graphText("x"), maps, "n", "density", "t2", "texture"))
                  .at("density")
                  .dump(),
              R"({"component":"r","max":1.0,"min":0,"texture":"hair.png"})");
    // A guide reference has no component, and the integer 3 is written as 3.0.
    EXPECT_EQ(linkedParams(linkParamToMap(graphText(3), maps, "n", "density", "clump", "guides"))
                  .at("density")
                  .dump(),
              R"({"guide":"clump","max":3.0,"min":0.0})");
    // A null parameter has no number to keep, so max falls back to 1.0, as it does for text.
    EXPECT_EQ(
        linkedParams(linkParamToMap(graphText(nullptr), maps, "n", "density", "dens", "vertices"))
            .at("density")
            .at("max"),
        1.0);
    // The params here are a number, not an object; linking has to replace them with an object
    // before it can add the width.
    const std::string noParams = R"({"nodes":[{"name":"n","type":"Thing","params":5}]})";
    EXPECT_EQ(linkedParams(linkParamToMap(noParams, maps, "n", "width", "dens", "vertices")).dump(),
              R"({"width":{"colorSet":"dens","component":"r","max":1.0,"min":0.0}})");
    // The map dens exists but holds vertex values, so asking for it as a texture throws instead of
    // writing a reference without an image.
    EXPECT_EQ(brushtest::thrownMessage(
                  [&] { linkParamToMap(graphText(1), maps, "n", "density", "dens", "texture"); }),
              "the groom has no texture map named dens");
}

TEST(linkParamToMap, RemovesEveryWireIntoTheParameterAndNoOther) {
    // One wire goes to another input of the same node and one to the same input of another node; a
    // filter that checks just one of the two would remove too much.
    const json others = json::array({wire("a", "n", "strands"), wire("a", "m", "density")});
    // The wire into n.density appears twice, so stopping at the first match would leave one
    // behind. The two wires to keep are mixed in with them, which also checks that their order
    // survives.
    const std::string text =
        graphText(1, {{{"name", "a"}, {"type", "Scatter"}}},
                  {wire("a", "n", "density"), others[0], wire("a", "n", "density"), others[1]});
    const json linked =
        graphJsonObject(linkParamToMap(text, groomMaps(), "n", "density", "dens", "vertices"));
    EXPECT_EQ(linked.at("connections"), others);
}

TEST(prepareParamMap, MakesANewMapUnderAFreeName) {
    GuideHierarchy hierarchy;
    const uint32_t group = hierarchy.addGroup("primary", 0);
    // Gives a guide an attribute with the very name that a new density map on n would get.
    hierarchy.setAttribute(hierarchy.addGuide(group, {{0, 0, 0}, {0, 0, 1}}, {}), "n_density", 1);
    ScalpMaps maps = groomMaps();
    const std::string text = graphText(2);
    // No hierarchy is passed, so n_density is still free. The 3 is the number of scalp vertices
    // and sets the size of the new map.
    const ParamPaintSetup first = prepareParamMap(text, maps, nullptr, 3, "n", "density");
    EXPECT_EQ(first.node, "n");
    EXPECT_EQ(first.mapName, "n_density");
    EXPECT_EQ(first.kind, "vertices");
    ASSERT_EQ(first.maps.count("n_density"), 1u);
    // The map starts at 1 throughout, the top of a range that ends at the old number 2, so linking
    // it does not start from an emptied parameter.
    EXPECT_EQ(first.maps.at("n_density").values, std::vector<float>(3, 1.0f));
    EXPECT_EQ(first.maps.at("n_density").channels, 1);
    EXPECT_EQ(linkedParams(first.graphText).at("density").dump(),
              R"({"colorSet":"n_density","component":"r","max":2.0,"min":0.0})");

    // With the hierarchy given, the guide attribute takes the name too, and a number is added to
    // get a free one.
    EXPECT_EQ(prepareParamMap(text, maps, &hierarchy, 3, "n", "density").mapName, "n_density1");
    maps["n_density"] = {};
    EXPECT_EQ(prepareParamMap(text, maps, nullptr, 3, "n", "density").mapName, "n_density1");
    // With both n_density and n_density1 taken, the number counts up to the next free name.
    maps["n_density1"] = {};
    EXPECT_EQ(prepareParamMap(text, maps, nullptr, 3, "n", "density").mapName, "n_density2");

    // The node name has a space, a dot and a leading digit: the first two become underscores and
    // the digit gets one in front. The node has no params either, which must not stop the link.
    const json odd = {{"nodes", {{{"name", "2 a.b"}, {"type", "Thing"}}}}};
    EXPECT_EQ(prepareParamMap(odd.dump(), {}, nullptr, 3, "2 a.b", "width").mapName,
              "_2_a_b_width");
}

TEST(prepareParamMap, KeepsALinkedMapAndNeedsAScalp) {
    // The parameter already reads a map, so nothing is rewritten: the empty graph text and empty
    // map list tell the caller there is nothing to store.
    const ParamPaintSetup linked =
        prepareParamMap(graphText({{"colorSet", "dens"}}), groomMaps(), nullptr, 3, "n", "density");
    EXPECT_EQ(linked.mapName, "dens");
    EXPECT_EQ(linked.kind, "vertices");
    EXPECT_EQ(linked.graphText, "");
    EXPECT_TRUE(linked.maps.empty());
    // Zero vertices means there is nothing to size a new map by, so it throws rather than making
    // an empty one.
    EXPECT_EQ(brushtest::thrownMessage(
                  [] { prepareParamMap(graphText(1), {}, nullptr, 0, "n", "density"); }),
              "no scalp to paint the density map on");
}

TEST(scalpMapValues, OpensPaintedMapsAndFreshOnes) {
    ScalpMaps maps = groomMaps();
    // Eight values in four channels make a map for two vertices.
    maps["rgba"].channels = 4;
    maps["rgba"].values.assign(8, 0.25f);
    // Starts as true so that the first check proves the call clears the flag, not just that it
    // leaves it alone.
    bool resized = true;
    EXPECT_EQ(scalpMapValues(maps, "dens", 1, 3, &resized), std::vector<float>(3, 0.5f));
    EXPECT_FALSE(resized);
    // A map that is not there opens as zeros but does not count as resized, since no painted
    // values were lost.
    EXPECT_EQ(scalpMapValues(maps, "missing", 1, 2, &resized), std::vector<float>(2, 0.0f));
    EXPECT_FALSE(resized);
    // The map has three values and four are asked for. The old values are dropped rather than
    // stretched, and the flag reports it.
    EXPECT_EQ(scalpMapValues(maps, "dens", 1, 4, &resized), std::vector<float>(4, 0.0f));
    EXPECT_TRUE(resized);
    // A texture map has no vertex values to open, so it starts fresh; with four channels that is
    // black with alpha 1.
    EXPECT_EQ(scalpMapValues(maps, "t1", 4, 1, &resized), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_FALSE(resized);
    // The flag is optional and can be left out.
    EXPECT_EQ(scalpMapValues(maps, "rgba", 4, 2), std::vector<float>(8, 0.25f));
    EXPECT_EQ(scalpMapChannels(maps, "rgba"), 4);
    EXPECT_EQ(scalpMapChannels(maps, "dens"), 1);
    EXPECT_EQ(scalpMapChannels(maps, "missing"), 1);

    // The result is a new set of maps. The texture map t1 becomes a vertex map with its image path
    // cleared, and the other maps stay as they were.
    const ScalpMaps replaced = withVertexMap(maps, "t1", {1, 2, 3, 4}, 4);
    EXPECT_EQ(replaced.at("t1"), (ScalpMap{"vertices", {1, 2, 3, 4}, "", 4}));
    EXPECT_EQ(replaced.at("dens"), maps.at("dens"));
}

TEST(paintableMaps, ListsTheSettingsOfferedForPainting) {
    ASSERT_EQ(paintableMapCount(), 7u);
    std::string keys;
    // Joining the rows into one string checks order, keys, node types and parameters at once, so a
    // change to the table shows up as a single difference.
    for (const PaintableMap& row : paintableMaps())
        keys += row.key + ":" + row.nodeType + "." + row.param + " ";
    EXPECT_EQ(keys, "density:Scatter.density width:Width.width length:Length.keep "
                    "clump:Clump.strength curl:Curl.affect noise:Noise.amplitude "
                    "flyaways:Flyaway.fraction ");
    ASSERT_NE(paintableMap("length"), nullptr);
    EXPECT_EQ(paintableMap("length")->label, "Length");
    EXPECT_EQ(paintableMap("length")->help,
              "How much of each strand is kept: white all of it, black none (Ctrl shortens)");
    // Keys are matched with their case: the label Length is not the key length, and an unknown key
    // gives null.
    EXPECT_EQ(paintableMap("Length"), nullptr);
}

} // namespace
} // namespace velloran
