/*
 * Pins down the plan's data types: the names of kinds, a node's defaults, what copying and moving
 * leave behind, and when a list of nodes makes widths. A node's branch is held by shared pointer,
 * so a copied node points at the same branch as its source.
 */
#include "gpu/LookPlan.h"
#include "gpu/LookBranch.h"
#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/makesWidths.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran::gpu {
namespace {

TEST(LookKindTest, NamesTheKindsAndNothingOutsideThem) {
    EXPECT_EQ(std::string(lookKindName(0)), "interpolate");
    EXPECT_EQ(std::string(lookKindName(21)), "restoreLength");
    EXPECT_EQ(std::string(lookKindName(27)), "merge");
    EXPECT_EQ(std::string(lookKindName(28)), "?");
    EXPECT_EQ(std::string(lookKindName(-1)), "?");
}

TEST(LookNodeTest, DefaultsAndMoveLeaveTheSourceEmpty) {
    LookNode node;
    EXPECT_EQ(node.kind, 3u);
    EXPECT_EQ(node.input, -1);
    EXPECT_EQ(node.level, -1);
    EXPECT_FLOAT_EQ(node.affect, 1.0f);
    node.ramp = linearRamp(0.0f, 1.0f);
    node.branch = std::make_shared<LookBranch>();
    LookNode copy = node;
    EXPECT_EQ(copy.ramp.keys.size(), 2u);
    EXPECT_EQ(copy.branch, node.branch);
    LookNode moved = std::move(node);
    // Reading the moved-from node is intended: its ramp and branch must be empty, not merely
    // unspecified.
    EXPECT_TRUE(node.ramp.keys.empty());
    EXPECT_EQ(node.branch, nullptr);
    EXPECT_EQ(moved.ramp.keys.size(), 2u);
}

TEST(LookPlanTest, AMergeBranchWithAWidthNodeMakesWidths) {
    LookNode noise;
    LookNode merge;
    merge.kind = kindNumber(LookKind::Merge);
    std::vector<LookNode> nodes = {noise, merge};
    // The merge has no branch yet; a null branch has to be accepted and makes no widths.
    EXPECT_FALSE(makesWidths(nodes));
    auto branch = std::make_shared<LookBranch>();
    LookNode width;
    width.kind = kindNumber(LookKind::Width);
    branch->nodes.push_back(width);
    nodes[1].branch = branch;
    EXPECT_TRUE(makesWidths(nodes));
}

TEST(LookInputsTest, MoveAssignmentKeepsTheSubRunsOfTheSource) {
    LookInputs source;
    // Null values are enough, since the checks count keys. Key 7 must still be in the source after
    // the move, so centersRuns may not be emptied by it.
    source.longestCache[4] = nullptr;
    source.centersRuns[7] = nullptr;
    LookInputs target;
    target = std::move(source);
    EXPECT_EQ(target.longestCache.count(4), 1u);
    EXPECT_EQ(target.centersRuns.count(7), 1u);
    EXPECT_EQ(source.centersRuns.count(7), 1u);
}

} // namespace
} // namespace velloran::gpu
