/*
 * Covers the Input node, which hands on a value that a compound publishes under the node's name.
 * The value is looked up as "__input:" plus the name, first in the current GraphInputs and then in
 * its parent. The type parameter shapes the output port but does not filter the value.
 */
#include "operators/InputOp.h"

#include "graph/GraphInputs.h"
#include "graph/OperatorRegistry.h"
#include "guides/GuideSet.h"
#include "operatorFixtures.h"
#include "operators/requireStrands.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::makeOperator;

TEST(InputOp, RegistersHiddenWithItsParams) {
    const OperatorInfo* info = OperatorRegistry::instance().find("Input");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "source");
    EXPECT_EQ(info->description, "An input of the compound this node lives in.");
    EXPECT_EQ(info->keywords, "compound input");
    EXPECT_EQ(info->label, "");
    EXPECT_TRUE(info->hidden);
    const auto op = makeOperator("Input");
    EXPECT_EQ(op->role(), "source");
    EXPECT_TRUE(op->inputs().empty());
    // The key follows from the default name, strands.
    EXPECT_EQ(op->graphInputsRead(), std::vector<std::string>{"__input:strands"});
    optest::expectParamSpecs(
        "Input",
        {{.name = "name",
          .defaultValue = std::string("strands"),
          .description = "Compound input this node stands for; \"iteration\" with type Field: "
                         "the repeat pass index"},
         {.name = "type",
          .defaultValue = std::string("Strands"),
          .description = "Port type: Strands, Guides, Curves, Mesh, Field, Curve or Value (one "
                         "value of any kind)",
          .choices = {"Strands", "Guides", "Curves", "Mesh", "Field", "Curve", "Value"}}});
}

TEST(InputOp, TypeSetsTheOutputPortOnly) {
    struct Case {
        std::string type;
        PortType port;
    };
    // An unknown type falls back to Strands instead of failing. The lowercase strands row takes
    // the same fallback, and so does the empty string.
    const Case cases[] = {
        {"Strands", PortType::Strands}, {"Guides", PortType::Guides},
        {"Curves", PortType::Curves},   {"Mesh", PortType::Mesh},
        {"Field", PortType::Field},     {"Curve", PortType::Curve},
        {"Value", PortType::Value},     {"strands", PortType::Strands},
        {"", PortType::Strands},
    };
    for (const Case& c : cases) {
        const auto op = makeOperator("Input", {{"type", c.type}});
        const Port out = op->output();
        EXPECT_EQ(out.name, "out") << c.type;
        EXPECT_EQ(out.type, c.port) << c.type;
        EXPECT_FALSE(out.optional) << c.type;
        EXPECT_EQ(out.valueKind, ValueKind::any) << c.type;
    }
}

TEST(InputOp, ReadsTheInnermostScopeThatPublishesItsName) {
    const auto op =
        makeOperator("Input", {{"name", std::string("hair")}, {"type", std::string("Strands")}});
    // With no graph inputs in the context, the node gives an empty value and does not throw.
    EvalContext context;
    EXPECT_TRUE(samePortValue(op->evaluate(context, {}), PortValue{}));

    GraphInputs outer;
    const PortValue outerHair = strandsValue(optest::wavyStrands(1, 2));
    outer.set("__input:hair", outerHair, 1);
    // The inner scope is still empty, so the lookup has to climb to its parent. The parent is a
    // plain pointer, so outer must outlive inner.
    GraphInputs inner;
    inner.parent = &outer;
    context.inputs = &inner;
    EXPECT_TRUE(samePortValue(op->evaluate(context, {}), outerHair));

    // Whatever kind is published is handed on, whatever the port type says.
    const PortValue guides = std::make_shared<const GuideSet>();
    // Published under the same key, the inner value now hides the outer one. It is a guide set
    // although the port type says Strands.
    inner.set("__input:hair", guides, 2);
    EXPECT_TRUE(samePortValue(op->evaluate(context, {}), guides));
    EXPECT_EQ(op->graphInputsRead(), std::vector<std::string>{"__input:hair"});
}

} // namespace
} // namespace velloran
