/*
 * Checks turning a groom between Z up and Y up. Going to Y maps (x, y, z) to (x, z, -y), and going
 * to Z maps it to (x, -z, y), so the two undo each other. GroomFile::convertUpAxis applies this to
 * meshes, guides, markers and the hierarchy text, and convertGraphUpAxis to parameters inside the
 * node graph. The graph part looks node types up in the OperatorRegistry, so the tests with
 * parameters register a probe type first. Geometry is replaced and not edited, as other holders
 * may share it, and a failed conversion must leave the record as it was.
 */
#include "file/convertUpAxis.h"

#include "file/GroomFile.h"
#include "file/GroomFileError.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamSpec.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"

#include "StandInOperators.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <mutex>

namespace velloran {
namespace {

using nlohmann::json;

// A node type with a world direction, an axis and the axis's companions.
class AxisProbeOp : public Operator {
public:
    std::string typeName() const override { return "AxisProbe"; }
    std::vector<Port> inputs() const override { return {}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override { return {}; }
    std::vector<ParamSpec> paramSpecs() const override {
        // Only "direction" and "axis" are marked as world directions. "offset" and "side" are
        // unmarked but change along with the axis, while "other" has the same default as
        // "direction" and must stay as it is.
        return {ParamSpec("direction", Vec3f{0.0f, 1.0f, 0.0f}).worldDirection(),
                ParamSpec("axis", std::string("y")).worldDirection(), ParamSpec("offset", 0.0),
                ParamSpec("side", std::string("positive")),
                ParamSpec("other", Vec3f{0.0f, 1.0f, 0.0f})};
    }
};

void registerProbe() {
    // Several tests call this and the registry is shared by the process, so the types are added
    // once.
    static std::once_flag once;
    std::call_once(once, [] {
        standin::registerStandInOperators();
        OperatorRegistry::instance().add("AxisProbe", OperatorInfo{"test", "", "", "", true},
                                         [] { return std::make_unique<AxisProbeOp>(); });
    });
}

std::shared_ptr<ScalpMesh> zUpScalp() {
    // The point (0, 0, 1) is there for its zeros: turning it to Y up negates a 0 and gives -0,
    // which the bit comparisons look for.
    auto mesh = std::make_shared<ScalpMesh>(std::vector<Vec3f>{{1, 2, 3}, {0, 0, 1}, {4, 5, 6}},
                                            std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    mesh->setCornerUvs({{0, 0}, {1, 0}, {0, 1}});
    mesh->setColorSet("density", std::vector<ScalpMesh::Color>(3, {0.5f, 0, 0, 1}));
    mesh->setRestPoints({{1, 2, 3}, {0, 0, 1}, {4, 5, 6}});
    return mesh;
}

uint32_t bits(float value) { return std::bit_cast<uint32_t>(value); }

TEST(ConvertUpAxis, RotatesGeometryAQuarterTurnAndBackBitExact) {
    GroomFile groom;
    groom.upAxis = "Z";
    groom.scalp = zUpScalp();
    groom.colliders["body"] = zUpScalp();
    auto guides = std::make_shared<GuideSet>();
    guides->addGuide(1, {{1, 2, 3}});
    // The test keeps its own pointer to the guides, to see below that the conversion left the
    // shared set alone.
    groom.guides = guides;
    MarkerPair pair;
    pair.oldSide.point = {1, 2, 3};
    pair.newSide.point = {0, 0, 1};
    groom.transferMarkers = {pair};
    const std::shared_ptr<ScalpMesh> original = groom.scalp;

    groom.convertUpAxis("Y");
    EXPECT_EQ(groom.upAxis, "Y");
    // (1, 2, 3) becomes (1, 3, -2): the old z is the new y, and the old y is negated into z.
    const Vec3f p = groom.scalp->points()[0];
    EXPECT_EQ((std::array{p.x, p.y, p.z}), (std::array{1.0f, 3.0f, -2.0f}));
    const Vec3f up = groom.scalp->points()[1];
    EXPECT_EQ(bits(up.z), bits(-0.0f)); // (0, 0, 1) becomes (0, 1, -0)
    EXPECT_EQ(groom.scalp->restPoints()[0].y, 3.0f);
    EXPECT_EQ(groom.colliders["body"]->restPoints()[0].z, -2.0f);
    EXPECT_EQ(groom.scalp->cornerUvs(), original->cornerUvs());
    EXPECT_EQ(*groom.scalp->colorSet("density"), *original->colorSet("density"));
    EXPECT_EQ(original->points()[0].y, 2.0f); // the shared mesh keeps its coordinates
    EXPECT_EQ(groom.guides->guides[0].points[0].y, 3.0f);
    EXPECT_EQ(guides->guides[0].points[0].y, 2.0f);
    EXPECT_EQ(groom.transferMarkers[0].oldSide.point.z, -2.0f);

    // On the way back (0, 1, -0) becomes (0, 0, 1): negating -0 gives a positive zero again, so
    // even the zero's sign is restored.
    groom.convertUpAxis("Z");
    for (std::size_t i = 0; i < original->points().size(); ++i) {
        const Vec3f a = groom.scalp->points()[i];
        const Vec3f b = original->points()[i];
        EXPECT_EQ((std::array{bits(a.x), bits(a.y), bits(std::abs(a.z))}),
                  (std::array{bits(b.x), bits(b.y), bits(std::abs(b.z))}));
    }
    EXPECT_EQ(groom.transferMarkers[0].oldSide.point.y, 2.0f);
}

TEST(ConvertUpAxis, HierarchyTriplesAndFrameUp) {
    GroomFile groom;
    groom.upAxis = "Z";
    // Covers incomplete data: five numbers hold one whole triple and two left over, which stay as
    // they are, and arrays of two numbers are not touched at all.
    groom.hierarchy =
        R"({"guides":[{"points":[1,2,3,4,5],"frameUp":[0,0,1]},{"points":[1,2],"frameUp":[1,2]},)"
        R"({"points":[0,0.1,0]}]})";
    groom.convertUpAxis("Y");
    const json hierarchy = json::parse(groom.hierarchy);
    EXPECT_EQ(hierarchy["guides"][0]["points"], json::parse("[1.0,3.0,-2.0,4,5]"));
    EXPECT_EQ(hierarchy["guides"][0]["frameUp"], json::parse("[0.0,1.0,-0.0]"));
    EXPECT_EQ(hierarchy["guides"][1], json::parse(R"({"points":[1,2],"frameUp":[1,2]})"));
    // Coordinates pass through float, so 0.1 comes back as the double nearest to 0.1f, about
    // 0.10000000149, with its sign turned.
    EXPECT_EQ(hierarchy["guides"][2]["points"][2].get<double>(), -static_cast<double>(0.1f));
}

json probeNode(json params) { return {{"type", "AxisProbe"}, {"params", std::move(params)}}; }

json convertedGraph(const json& graph, bool toY) {
    // convertGraphUpAxis edits in place, so it is given a copy. The 0 is the nesting depth of the
    // outermost graph.
    json copy = graph;
    convertGraphUpAxis(copy, toY, 0);
    return copy;
}

TEST(ConvertUpAxis, WorldDirectionParameters) {
    registerProbe();
    struct Case {
        json params;
        bool toY;
        json converted;
    };
    // Going to Y, axis z becomes y with the same sense, so offset and side stay. Axis y becomes z
    // pointing the other way, so offset 2 turns to -2 and "positive" to "negative". Going to Z it
    // is axis z that flips, hence -2 in the last case. A missing "direction" is written out as its
    // turned default, since (0, 1, 0) would mean another direction afterwards: (0, 0, -1) going to
    // Y. A missing "side" stays missing.
    const Case cases[] = {
        {{{"direction", {1, 2, 3}}, {"axis", "x"}},
         true,
         {{"direction", {1.0, 3.0, -2.0}}, {"axis", "x"}}},
        {{{"axis", "z"}, {"offset", 2}, {"side", "positive"}},
         true,
         {{"axis", "y"}, {"offset", 2}, {"side", "positive"}, {"direction", {0.0, 0.0, -1.0}}}},
        {{{"axis", "y"}, {"offset", 2}, {"side", "positive"}},
         true,
         {{"axis", "z"}, {"offset", -2.0}, {"side", "negative"}, {"direction", {0.0, 0.0, -1.0}}}},
        {{{"axis", "y"}, {"offset", 0}, {"side", "negative"}},
         true,
         {{"axis", "z"}, {"offset", 0}, {"side", "positive"}, {"direction", {0.0, 0.0, -1.0}}}},
        {{{"axis", "z"}, {"offset", 2}, {"other", {1, 2, 3}}},
         false,
         {{"axis", "y"}, {"offset", -2.0}, {"other", {1, 2, 3}}, {"direction", {0.0, -0.0, 1.0}}}},
    };
    for (const Case& c : cases) {
        // The number 7 and the unregistered type "Unknown" stand for entries the conversion cannot
        // interpret. They must pass through unchanged and not raise an error.
        const json graph = {{"nodes", {probeNode(c.params), 7, {{"type", "Unknown"}}}}};
        const json out = convertedGraph(graph, c.toY);
        EXPECT_EQ(out["nodes"][0]["params"], c.converted) << c.params.dump();
        EXPECT_EQ(out["nodes"][1], 7);
        EXPECT_EQ(out["nodes"][2], graph["nodes"][2]);
    }
}

// A probe inside `levels` nested Compound definitions.
json nestedCompounds(int levels) {
    // Built from the inside out: each round wraps the graph so far in the definition of one
    // Compound node, so the probe ends up `levels` deep.
    json graph = {{"nodes", {probeNode({{"direction", {1, 2, 3}}})}}};
    for (int i = 0; i < levels; ++i)
        graph = {
            {"nodes", {{{"type", "Compound"}, {"params", {{"definition", {{"graph", graph}}}}}}}}};
    return graph;
}

json innermostDirection(json graph) {
    // The inner graph is part of the one being assigned to. This works because the JSON assignment
    // takes its argument by value, so the copy is made before the old graph goes.
    while (graph["nodes"][0]["type"] == "Compound")
        graph = graph["nodes"][0]["params"]["definition"]["graph"];
    return graph["nodes"][0]["params"]["direction"];
}

TEST(ConvertUpAxis, CompoundsSixteenDeep) {
    registerProbe();
    EXPECT_EQ(innermostDirection(convertedGraph(nestedCompounds(16), true)),
              json::parse("[1.0,3.0,-2.0]"));
    // At 17 levels the probe lies past the depth limit and keeps its old direction, without an
    // error.
    EXPECT_EQ(innermostDirection(convertedGraph(nestedCompounds(17), true)),
              json::parse("[1,2,3]"));
    // A definition held as text is converted and written back as text.
    json inner = {{"graph", {{"nodes", {probeNode({{"direction", {1, 2, 3}}})}}}}};
    json graph = {{"nodes", {{{"type", "Compound"}, {"params", {{"definition", inner.dump()}}}}}}};
    const json out = convertedGraph(graph, true);
    // get<std::string> throws if the definition came back as an object, so this also checks that
    // it is still text.
    const json definition = json::parse(out["nodes"][0]["params"]["definition"].get<std::string>());
    EXPECT_EQ(definition["graph"]["nodes"][0]["params"]["direction"],
              json::parse("[1.0,3.0,-2.0]"));
}

TEST(ConvertUpAxis, RefusalsLeaveTheRecordUnchanged) {
    registerProbe();
    GroomFile groom;
    groom.upAxis = "Z";
    groom.scalp = zUpScalp();
    groom.hierarchy = R"({"guides":[{"points":[1,2,3]}]})";
    groom.graph = "{broken";
    const std::shared_ptr<ScalpMesh> scalp = groom.scalp;
    // Returns the message instead of letting the error out, so the record can be inspected after
    // each failed attempt.
    auto errorOf = [&](const std::string& target) {
        try {
            groom.convertUpAxis(target);
        } catch (const GroomFileError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    // The target is checked before the texts: the graph is broken too, yet the message is about
    // "y". Case matters.
    EXPECT_EQ(errorOf("y"), R"(groom file: upAxis is "Y" or "Z", not "y")");
    EXPECT_EQ(errorOf("Y"), "groom file: invalid graph JSON");
    // The graph is made valid so that the next failure comes from the hierarchy's "x".
    groom.graph = "{}";
    groom.hierarchy = R"({"guides":[{"points":[1,"x",3]}]})";
    EXPECT_EQ(
        errorOf("Y").rfind("groom file: [json.exception.type_error.302] type must be number", 0),
        0u);
    EXPECT_EQ(groom.upAxis, "Z");
    // Compares pointers: the record must still hold the very same mesh, not a turned copy or one
    // turned back.
    EXPECT_EQ(groom.scalp, scalp);
    EXPECT_EQ(groom.hierarchy, R"({"guides":[{"points":[1,"x",3]}]})");
    // Nothing to do: the texts are not even parsed.
    groom.upAxis = "";
    // An empty upAxis already counts as "Y" here, so the broken graph goes unnoticed.
    groom.graph = "{broken";
    EXPECT_EQ(errorOf("Y"), "no error");
    EXPECT_EQ(groom.graph, "{broken");
}

} // namespace
} // namespace velloran
