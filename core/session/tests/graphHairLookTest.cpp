/*
 * Derives one hair look from the nodes of a graph and checks it both as a struct and as JSON text.
 * LookGraph builds the node chains from the output upstream, and the tests set parameters on its
 * nodes before asking for the look. Where several nodes could supply a value, the active one
 * nearest the output wins. The last test covers which Blend nodes are listed because their inputs
 * may differ in colour.
 */
#include "session/graphHairLook.h"

#include "graph/GraphDocument.h"
#include "graph/tests/TestOperator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velloran {
namespace {

using testkit::TestOperator;

// A chain of look nodes built from the output upstream: each added node feeds the previous one.
class LookGraph {
public:
    // Adds a node of the type feeding input `port` of `into` (0: the last node added) and
    // returns its id; the first node becomes the output.
    uint32_t add(const std::string& name, const std::string& type, uint32_t into = 0,
                 std::size_t port = 0, int inputs = 1) {
        std::vector<Port> ports;
        for (int i = 0; i < inputs; ++i)
            ports.push_back(Port{"in" + std::to_string(i), PortType::Strands, true, {}});
        // Id 0 serves as "none" for `into`, `last_` and the document's output, so this relies on
        // the graph giving out ids above 0.
        const uint32_t id = doc.graph.addNode(std::make_unique<TestOperator>(type, ports));
        doc.nodeIds[name] = id;
        doc.graph.nodes.at(id).name = name;
        // The first node is connected to nothing, so its `into` and `port` are ignored.
        if (doc.output == 0)
            doc.output = id;
        else
            doc.graph.connect(id, into == 0 ? last_ : into, port);
        // Also moves on when `into` was given, so the next call without one continues from this
        // node.
        last_ = id;
        return id;
    }
    ParamSet& params(uint32_t id) { return doc.graph.nodes.at(id).op->params(); }

    GraphDocument doc;

private:
    uint32_t last_ = 0;
};

TEST(graphHairLook, DefaultsWithoutLookNodes) {
    const HairLook defaults;
    const HairLook none = graphHairLook(nullptr);
    EXPECT_EQ(none.specular, defaults.specular);
    EXPECT_EQ(none.node, "");
    EXPECT_EQ(none.dye.x, 1.0f);

    LookGraph graph;
    graph.add("out", "Output");
    // No document and a graph without look nodes must give the same JSON.
    for (const GraphDocument* doc : {static_cast<const GraphDocument*>(nullptr),
                                     static_cast<const GraphDocument*>(&graph.doc)}) {
        const std::string text = graphHairLookJson(doc);
        const nlohmann::json parsed = nlohmann::json::parse(text);
        std::vector<std::string> keys;
        for (const auto& [key, value] : parsed.items())
            keys.push_back(key);
        // nlohmann::json keeps object keys sorted by default, so this list has to stay in
        // alphabetical order.
        EXPECT_EQ(keys, (std::vector<std::string>{
                            "colorBlends", "colorNodes", "colorsByRgb", "dye", "hairColorParams",
                            "iridescenceColor", "iridescenceShift", "iridescent", "lobes", "node",
                            "renderDataParams", "roughness", "roughnessRandom", "specular",
                            "specularRandom", "tilt", "wet"}));
        // The raw text is checked because parsing would hide how numbers are written: the float
        // 0.3 widened to double prints as 0.30000001192092896, and a whole tilt keeps its ".0".
        EXPECT_NE(text.find(R"("specular":0.30000001192092896)"), std::string::npos) << text;
        EXPECT_NE(text.find(R"("tilt":3.0)"), std::string::npos) << text;
        EXPECT_NE(text.find(R"("colorNodes":[])"), std::string::npos) << text;
        EXPECT_TRUE(parsed["hairColorParams"].is_null());
        EXPECT_TRUE(parsed["renderDataParams"].is_null());
        EXPECT_EQ(parsed["lobes"]["specularTint"], 1.0);
    }
}

TEST(graphHairLook, TheFirstActiveHairColorGivesTheLook) {
    LookGraph graph;
    graph.add("out", "Output");
    // From the output upstream the chain reads skipped, h1, h2, src. The bypassed node is nearest
    // but doesn't count, so h1 gives the look and neither 0.9 nor 0.75 may show up as roughness.
    const uint32_t bypassed = graph.add("skipped", "HairColor");
    const uint32_t first = graph.add("h1", "HairColor");
    const uint32_t second = graph.add("h2", "HairColor");
    graph.add("src", "Source");
    graph.doc.graph.nodes.at(bypassed).bypass = true;
    graph.params(bypassed).set("roughness", 0.9);
    graph.params(first).set("roughness", 0.25);
    graph.params(first).set("tilt", 5.0);
    graph.params(first).set("dye", Vec3f{0.5f, 0.25f, 1});
    // A map has no single number to report, so specular falls back to its default of 0.3.
    graph.params(first).set("specular", MapRef{});
    graph.params(second).set("roughness", 0.75);

    HairLook look = graphHairLook(&graph.doc);
    EXPECT_EQ(look.node, "h1");
    EXPECT_FLOAT_EQ(look.roughness, 0.25f);
    EXPECT_FLOAT_EQ(look.tilt, 5.0f);
    EXPECT_FLOAT_EQ(look.specular, 0.3f) << "a map-driven specular";
    EXPECT_FLOAT_EQ(look.dye.y, 0.25f);
    EXPECT_TRUE(look.colorsByRgb);

    // The dye parameter still holds 0.5, 0.25, 1, but in this mode the look reports a neutral dye
    // of 1 in each channel.
    graph.params(first).set("mode", std::string("rgb"));
    look = graphHairLook(&graph.doc);
    EXPECT_EQ(look.dye.x, 1.0f);
    EXPECT_EQ(look.dye.y, 1.0f);
    EXPECT_EQ(look.dye.z, 1.0f);

    const nlohmann::json parsed = nlohmann::json::parse(graphHairLookJson(&graph.doc));
    EXPECT_EQ(parsed["hairColorParams"]["roughness"], 0.25);
    // Lists h1 and h2 from the output upstream, though only h1 gives the look; the bypassed node
    // is left out.
    ASSERT_EQ(parsed["colorNodes"].size(), 2u);
    EXPECT_EQ(parsed["colorNodes"][1]["path"], "h2");
    EXPECT_EQ(parsed["colorNodes"][1]["type"], "HairColor");
}

TEST(graphHairLook, IridescenceComesFromTheFirstFeatherColorWithItOn) {
    LookGraph graph;
    graph.add("out", "Output");
    const uint32_t off = graph.add("f1", "FeatherColor");
    const uint32_t on = graph.add("f2", "FeatherColor");
    // f1 is nearer the output, but with an iridescence of 0 it is passed over together with its
    // shift of 0.9, and f2 supplies both shift and colour.
    graph.params(off).set("iridescence", 0.0);
    graph.params(off).set("iridescenceShift", 0.9);
    graph.params(on).set("iridescence", 0.5);
    graph.params(on).set("iridescenceColor", Vec3f{0.1f, 0.2f, 0.3f});
    graph.params(on).set("iridescenceShift", -0.25);
    const HairLook look = graphHairLook(&graph.doc);
    EXPECT_TRUE(look.iridescent);
    EXPECT_FLOAT_EQ(look.iridescenceShift, -0.25f);
    EXPECT_FLOAT_EQ(look.iridescenceColor.z, 0.3f);
    EXPECT_TRUE(look.colorsByRgb);
}

TEST(graphHairLook, WetSources) {
    struct Case {
        const char* type;
        const char* param;
        ParamValue value;
        bool wet;
    };
    // A Wet node counts even with an amount of 0, the attribute name is case-sensitive, and rain
    // counts at 0.5 but not at 0.
    const Case cases[] = {
        {"Wet", "amount", 0.0, true},
        {"Attribute", "name", std::string("wetness"), true},
        {"Attribute", "name", std::string("Wetness"), false},
        {"Simulate", "water", true, true},
        {"Simulate", "rain", 0.5, true},
        {"Simulate", "rain", 0.0, false},
    };
    for (const Case& c : cases) {
        LookGraph graph;
        graph.add("out", "Output");
        graph.params(graph.add("n", c.type)).set(c.param, c.value);
        EXPECT_EQ(graphHairLook(&graph.doc).wet, c.wet) << c.type << " " << c.param;
    }
}

TEST(graphHairLook, BlendsOfDifferentColoursAreListed) {
    LookGraph graph;
    const uint32_t out = graph.add("out", "Output");
    // Port 1 of this Blend is open, as it is on "open" below; only its "include" of "shape" keeps
    // it off the list.
    const uint32_t shape = graph.add("shape", "Blend", out, 0, 2);
    graph.params(shape).set("include", std::string("shape"));
    const uint32_t same = graph.add("same", "Blend", shape, 0, 2);
    const uint32_t hair = graph.add("hair", "HairColor", same, 0);
    // Both inputs of "same" now come from one node, so its colours can't differ and it isn't
    // listed.
    graph.doc.graph.connect(hair, same, 1);
    // Port 0 gets the HairColor "colour" and port 1 stays unconnected, which counts as different
    // colours.
    const uint32_t open = graph.add("open", "Blend", hair, 0, 2);
    graph.add("colour", "HairColor", open, 0);
    EXPECT_EQ(colorBlendNodes(graph.doc), (std::vector<std::string>{"open"}));
    EXPECT_TRUE(graphHairLook(&graph.doc).colorBlends);
    // A Blend is not a colour node itself; it shows up through colorBlendNodes instead.
    EXPECT_EQ(isColorNode("Bands"), true);
    EXPECT_EQ(isColorNode("Blend"), false);
}

} // namespace
} // namespace velloran
