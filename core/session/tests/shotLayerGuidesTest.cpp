/*
 * Evaluates a Sculpt node by name and checks that its guides come back, or null when there are
 * none to give. GuidesOp plays the nodes, with its type name and failure chosen per node, so that
 * each null result has a single cause.
 */
#include "session/shotLayerGuides.h"

#include "graph/EvalContext.h"
#include "graph/GraphDocument.h"
#include "graph/GraphError.h"
#include "graph/Operator.h"
#include "guides/GuideSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Guides of one guide, or a failure, under the given type name.
class GuidesOp final : public Operator {
public:
    GuidesOp(std::string type, bool fails) : type_(std::move(type)), fails_(fails) {}
    std::string typeName() const override { return type_; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override { return Port{"out", PortType::Guides, false, {}}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        if (fails_)
            throw GraphError("sculpt failed");
        auto guides = std::make_shared<GuideSet>();
        // The id 4 marks this guide, so the test can tell that the result came from this node.
        guides->addGuide(4, {{0, 0, 0}, {0, 0, 1}});
        return std::shared_ptr<const GuideSet>(std::move(guides));
    }

private:
    std::string type_;
    bool fails_;
};

TEST(shotLayerGuides, GivesTheSculptNodesGuidesOrNull) {
    GraphDocument graph;
    const auto add = [&](const std::string& name, const std::string& type, bool fails) {
        graph.nodeIds[name] = graph.graph.addNode(std::make_unique<GuidesOp>(type, fails));
    };
    add("sculpt", "Sculpt", false);
    add("broken", "Sculpt", true);
    // Would make the same guides as "sculpt", but its type is not Sculpt, so the lookup gives
    // null.
    add("other", "Guides", false);
    const EvalContext context;

    const auto guides = shotLayerGuides("sculpt", graph, context);
    ASSERT_NE(guides, nullptr);
    EXPECT_EQ(guides->guides.at(0).id, 4u);
    // The GraphError thrown by the node must not reach the caller; it turns into null.
    EXPECT_EQ(shotLayerGuides("broken", graph, context), nullptr);
    EXPECT_EQ(shotLayerGuides("other", graph, context), nullptr);
    EXPECT_EQ(shotLayerGuides("", graph, context), nullptr);
}

} // namespace
} // namespace velloran
