/*
 * Fills an EvaluationResult with values that can be told apart and checks that makeDisplayInputs
 * puts each into the expected DisplayInputs field. Shared objects are compared by pointer, so the
 * inputs must refer to the same objects and not to copies. The stroking flag is the one input that
 * comes from the caller, and fields with no source in the result must keep their defaults.
 */
#include "display/DisplayInputs.h"

#include "graph/FollowCarry.h"
#include "graph/StrandChanges.h"
#include "guides/FlowField.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"
#include "session/EvaluationResult.h"
#include "strands/CardMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(DisplayInputs, EveryEvaluatedFieldMapped) {
    EvaluationResult r;
    r.strands = std::make_shared<StrandSet>();
    r.scalp = std::make_shared<ScalpMesh>();
    // A second mesh, so the comparison with scalp below would fail if this one were handed on
    // instead. currentHierarchy does the same for hierarchy.
    r.groomScalp = std::make_shared<ScalpMesh>();
    // Strands and scalp must exist by now, as the carry is built from them; the flow field further
    // down dereferences the scalp too.
    r.follow = std::make_shared<FollowCarry>(r.strands, r.scalp, r.scalp);
    r.serial = 41;
    r.baseSerial = 40;
    r.changes = std::make_shared<StrandChanges>(std::vector<uint32_t>{3});
    r.isScatter = true;
    r.clumpPreview = std::make_shared<std::vector<Vec3f>>(2);
    r.hierarchy = std::make_shared<GuideHierarchy>();
    r.currentHierarchy = std::make_shared<GuideHierarchy>();
    r.partLines = std::make_shared<PartLines>();
    r.flowField = std::make_shared<FlowField>(FlowSet{}, *r.scalp);
    r.cardMesh = std::make_shared<CardMesh>();
    r.strandMeshes.push_back({"mesh", r.strands, 1, 5, 2.0f, true});
    // Four different revisions, so two swapped version fields cannot pass unnoticed. The serials
    // 41 and 40 serve the same end for the two identities.
    r.strandsRevision = 11;
    r.hierarchyRevision = 12;
    r.cardsRevision = 13;
    r.strandMeshesRevision = 14;

    // Runs with both values to show that stroking follows the argument and changes none of the
    // other fields.
    for (const bool stroking : {false, true}) {
        const DisplayInputs in = makeDisplayInputs(r, stroking);
        EXPECT_EQ(in.strands, r.strands);
        EXPECT_TRUE(in.viewingScatter);
        EXPECT_EQ(in.clumpCenters, r.clumpPreview);
        EXPECT_EQ(in.scalp, r.scalp);
        EXPECT_EQ(in.hierarchy, r.hierarchy);
        EXPECT_EQ(in.parts, r.partLines);
        EXPECT_EQ(in.flow, r.flowField);
        EXPECT_EQ(in.cards, r.cardMesh);
        // Must stop the test on failure, since the next lines index the first entry.
        ASSERT_EQ(in.strandMeshes.size(), 1u);
        EXPECT_EQ(in.strandMeshes[0].name, "mesh");
        EXPECT_EQ(in.strandMeshes[0].sides, 5);
        EXPECT_EQ(in.strandsVersion, 11u);
        EXPECT_EQ(in.guidesVersion, 12u);
        EXPECT_EQ(in.cardsVersion, 13u);
        EXPECT_EQ(in.strandMeshVersion, 14u);
        EXPECT_EQ(in.strandsIdentity, 41u);
        EXPECT_EQ(in.previousStrandsIdentity, 40u);
        EXPECT_EQ(in.strandChanges, r.changes);
        EXPECT_EQ(in.followCarry, r.follow);
        EXPECT_EQ(in.stroking, stroking);
        // What the document or nobody fills stays at its default.
        EXPECT_FALSE(in.selectionWeights);
        EXPECT_EQ(in.selectionVersion, 0u);
        EXPECT_TRUE(in.prototypes.empty());
        EXPECT_TRUE(in.scalpMap.name.empty());
        EXPECT_EQ(in.scalpMap.channels, 1);
        EXPECT_EQ(in.scalpMap.channel, "rgb");
        EXPECT_FALSE(in.scalpMap.values);
        EXPECT_FALSE(in.scalpMap.texture);
        EXPECT_EQ(in.scalpMap.revision, 0u);
    }
}

} // namespace
} // namespace velloran
