/*
 * Feeds two straight guides and a set of edits to the Sculpt node and checks when it changes them.
 * The edits do not come through a port: they are published in the graph inputs under a key made
 * from the node's name, so the name decides which edits are found. When nothing applies, the node
 * has to return the same guide object, which the tests check by pointer.
 */
#include "operators/SculptOp.h"

#include "graph/GraphInputs.h"
#include "guides/GuideSet.h"
#include "guides/SculptEdits.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::makeOperator;

// Two upright guides of length 2, one apart in x, with ids that differ from their indices: id 7 is
// index 0 and id 8 is index 1. Mixing up ids and indices would therefore show.
std::shared_ptr<const GuideSet> twoStraightGuides() {
    auto guides = std::make_shared<GuideSet>();
    guides->addGuide(7, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
    guides->addGuide(8, {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}});
    return guides;
}

// One key for one guide; its last value, 2, doubles the guide's length, which takes a tip at y = 2
// to y = 4.
std::shared_ptr<const SculptEdits> longer(uint64_t id) {
    auto edits = std::make_shared<SculptEdits>();
    edits->guides[id] = {SculptKey{0.5f, 0.0f, 0.0f, 2.0f}};
    return edits;
}

// The node's output with these edits published under `published`.
std::shared_ptr<const GuideSet> sculpted(Operator& op, std::shared_ptr<const GuideSet> guides,
                                         std::shared_ptr<const SculptEdits> edits,
                                         const std::string& published) {
    // Has to outlive the evaluation, because the context only points to it. With null edits
    // nothing is published, which is different from publishing an empty set.
    GraphInputs inputs;
    if (edits)
        inputs.set(sculptKey(published), PortValue{std::move(edits)}, 1);
    EvalContext context;
    context.inputs = &inputs;
    // The second port is left empty on purpose: the edits have to work without a scalp.
    return sharedInput<GuideSet>(op.evaluate(context, {PortValue{std::move(guides)}, PortValue{}}));
}

TEST(SculptOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "Sculpt", {{.name = "strength",
                    .defaultValue = 1.0,
                    .description = "How much of the sculpted edits applies: 0 the guides as fed, 1 "
                                   "as brushed, past 1 more (every bend and length change that "
                                   "share of it)",
                    .hardMin = 0.0,
                    .softMin = 0.0,
                    .softMax = 1.5}});
}

TEST(SculptOp, AppliesTheEditsKeptUnderItsOwnName) {
    auto op = makeOperator("Sculpt");
    op->name = "sculptA";
    EXPECT_EQ(op->graphInputsRead(), (std::vector<std::string>{"sculpt:sculptA"}));
    const auto guides = twoStraightGuides();
    const auto out = sculpted(*op, guides, longer(8), "sculptA");
    ASSERT_NE(out, guides);
    // Id 7 has no edits, so its points have to come through exactly, without a tolerance.
    EXPECT_EQ(out->guides[0].points, guides->guides[0].points);
    EXPECT_NEAR(out->guides[1].points[2].y, 4.0f, 1e-5f) << "applied without a scalp";

    // The edits stay published under the old name, so the renamed node looks for "sculpt:sculptB"
    // and finds nothing. Naming it back has to find them again, so the key must follow the current
    // name.
    op->name = "sculptB";
    EXPECT_EQ(sculpted(*op, guides, longer(8), "sculptA"), guides) << "renamed: no edits";
    op->name = "sculptA";
    EXPECT_NE(sculpted(*op, guides, longer(8), "sculptA"), guides) << "named back";
}

TEST(SculptOp, PassesTheGuidesOnWhenNothingApplies) {
    const auto guides = twoStraightGuides();
    auto op = makeOperator("Sculpt");
    op->name = "s";
    EXPECT_EQ(sculpted(*op, guides, nullptr, "s"), guides) << "no edits";
    EXPECT_EQ(sculpted(*op, guides, std::make_shared<SculptEdits>(), "s"), guides) << "empty";
    EXPECT_EQ(sculpted(*op, guides, longer(99), "s"), guides) << "absent ids";
    // Set last because it stays on the node: the cases above run at the default strength of 1 and
    // so test the edits themselves.
    op->params().set("strength", 0.0);
    EXPECT_EQ(sculpted(*op, guides, longer(8), "s"), guides) << "strength 0";
    EvalContext context;
    const PortValue none = op->evaluate(context, {PortValue{}});
    // The result has to be a guide value holding a null pointer, not the variant's empty
    // alternative; sharedInput alone would not show which of the two came back.
    ASSERT_NE(std::get_if<std::shared_ptr<const GuideSet>>(&none), nullptr);
    EXPECT_EQ(sharedInput<GuideSet>(none), nullptr);
}

} // namespace
} // namespace velloran
