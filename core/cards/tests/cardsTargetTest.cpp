/*
 * Checks how a Cards node's target, hair, feathers or both, is worked out from the JSON text of a
 * graph. The tests register small operator types, build graphs from the node, link and graphText
 * helpers, and ask for the target of the node named "c". An explicit featherMode settles the
 * answer; under "auto" it depends on which nodes feed the strand inputs, through merges and nested
 * Compounds. Broken text and a missing node must be refused with exact messages.
 */
#include "cards/cardsTarget.h"

#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace velloran {
namespace {

// Stand-in node types with the ports and the featherMode default the walk reads.
class StandIn : public Operator {
public:
    StandIn(std::string type, std::vector<Port> inputs, std::vector<ParamSpec> params)
        : type_(std::move(type)), inputs_(std::move(inputs)), params_(std::move(params)) {}
    std::string typeName() const override { return type_; }
    std::vector<Port> inputs() const override { return inputs_; }
    std::vector<ParamSpec> paramSpecs() const override { return params_; }
    // Yields an empty value because the expected targets depend on types, links and params, not on
    // evaluated geometry.
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override { return {}; }

private:
    std::string type_;
    std::vector<Port> inputs_;
    std::vector<ParamSpec> params_;
};

// SetUp calls this before each test, so the same type names are added to the one shared registry
// again and again.
void registerStandIns() {
    OperatorRegistry& registry = OperatorRegistry::instance();
    const auto add = [&](const std::string& type, std::vector<Port> inputs,
                         std::vector<ParamSpec> params) {
        // The factory captures by value since it can run long after this call has returned;
        // references to type, inputs and params would dangle by then.
        registry.add(type, {}, [=] { return std::make_unique<StandIn>(type, inputs, params); });
    };
    add("Propagate", {{"in", PortType::Strands}}, {});
    add("Interpolate", {{"guides", PortType::Guides}}, {});
    // Port b takes Curves, so the merge case below also proves that the walk follows inputs of
    // that type and not just Strands.
    add("Merge", {{"a", PortType::Strands}, {"b", PortType::Curves}}, {});
    add("Cards", {{"in", PortType::Strands}, {"mesh", PortType::Mesh}},
        {ParamSpec("featherMode", ParamValue(std::string("auto")))});
}

class CardsTarget : public ::testing::Test {
protected:
    void SetUp() override { registerStandIns(); }
};

nlohmann::json node(const std::string& name, const std::string& type,
                    nlohmann::json params = nlohmann::json::object()) {
    return {{"name", name}, {"type", type}, {"params", std::move(params)}};
}

// The input is the name of a port on the receiving node. It matters to the result: the same link
// into "mesh" instead of "in" no longer counts as a strand source.
nlohmann::json link(const std::string& from, const std::string& to, const std::string& input) {
    return {{"from", from}, {"to", to}, {"input", input}};
}

std::string graphText(nlohmann::json nodes, nlohmann::json connections) {
    return nlohmann::json{{"nodes", std::move(nodes)}, {"connections", std::move(connections)}}
        .dump();
}

// A Compound whose definition nests Compounds `levels` deep around a Propagate.
nlohmann::json nestedCompound(int levels) {
    // Builds from the inside out, so the outermost Compound carries the highest number. With
    // levels = 2 the result is c1 holding c0 holding p, and a link must therefore start at "c"
    // plus levels - 1. With levels = 0 the bare Propagate comes back.
    nlohmann::json inner = node("p", "Propagate");
    for (int i = 0; i < levels; ++i)
        inner = node("c" + std::to_string(i), "Compound",
                     {{"definition",
                       {{"inputs", nlohmann::json::array()},
                        {"graph", {{"nodes", nlohmann::json::array({inner})}}}}}});
    return inner;
}

// The first three rows set the mode against the upstream node: Propagate alone would mean feathers
// and Interpolate hair, yet perVane and off give hair and perFeather gives feathers.
TEST_F(CardsTarget, FeatherModeDecidesBeforeTheGraph) {
    const nlohmann::json connections = {link("p", "c", "in")};
    const struct {
        const char* mode;
        const char* upstream;
        const char* target;
    } cases[] = {{"perVane", "Propagate", "hair"},
                 {"off", "Propagate", "hair"},
                 {"perFeather", "Interpolate", "feathers"},
                 {"auto", "Propagate", "feathers"},
                 {nullptr, "Propagate", "feathers"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode == nullptr ? "the type's default" : c.mode);
        // A null mode leaves featherMode out of the node's params, so the default registered for
        // Cards has to apply.
        const nlohmann::json params =
            c.mode == nullptr ? nlohmann::json::object() : nlohmann::json{{"featherMode", c.mode}};
        EXPECT_EQ(
            cardsTarget(graphText({node("p", c.upstream), node("c", "Cards", params)}, connections),
                        "c"),
            c.target);
    }
}

TEST_F(CardsTarget, AutoWalksTheStrandInputsUpstream) {
    // When the walk finds no source, hair is the answer, as for a Cards node with nothing
    // connected. The cycle row has m and n feeding each other, so it also requires the walk to
    // end.
    const struct {
        const char* name;
        std::string graph;
        const char* target;
    } cases[] = {
        {"merge of feathers and hair",
         graphText({node("p", "Propagate"), node("i", "Interpolate"), node("m", "Merge"),
                    node("c", "Cards")},
                   {link("p", "m", "a"), link("i", "m", "b"), link("m", "c", "in")}),
         "both"},
        {"no strand input", graphText({node("c", "Cards")}, nlohmann::json::array()), "hair"},
        {"only through a mesh input",
         graphText({node("p", "Propagate"), node("c", "Cards")}, {link("p", "c", "mesh")}), "hair"},
        {"a cycle",
         graphText({node("m", "Merge"), node("n", "Merge"), node("c", "Cards")},
                   {link("m", "n", "a"), link("n", "m", "a"), link("n", "c", "in")}),
         "hair"},
        // The Compound in the graph holds Compounds nested 16 levels down, the last holding the
        // Propagate; one level more is not searched.
        {"16 levels down",
         graphText({nestedCompound(17), node("c", "Cards")}, {link("c16", "c", "in")}), "feathers"},
        {"17 levels down",
         graphText({nestedCompound(18), node("c", "Cards")}, {link("c17", "c", "in")}), "hair"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cardsTarget(c.graph, "c"), c.target) << c.name;
    // Uses the first row again, the merge of feathers and hair, so that row has to stay at the
    // front of the table.
    const CardsSources sources = cardsSourcesOfGraph(cases[0].graph, "c");
    EXPECT_TRUE(sources.feathers);
    EXPECT_TRUE(sources.hair);
}

TEST_F(CardsTarget, RefusesGraphsThatAreNotObjectsOrLackTheNode) {
    // Text that does not parse and valid JSON of the wrong kind share one message. The third graph
    // is well formed but holds only "a".
    const struct {
        std::string graph;
        const char* message;
    } cases[] = {
        {"x", "the graph is not a JSON object"},
        {"[1]", "the graph is not a JSON object"},
        {graphText({node("a", "Cards")}, nlohmann::json::array()), "the graph has no node 'c'"}};
    for (const auto& c : cases) {
        try {
            cardsTarget(c.graph, "c");
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

} // namespace
} // namespace velloran
