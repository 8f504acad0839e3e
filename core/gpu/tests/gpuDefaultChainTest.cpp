/*
 * Tests chains that begin with an Interpolate on the sphere groom: the node alone, the default
 * groom chain behind it, and what the engine reuses between runs. onSphere drags the Interpolate,
 * so it becomes the first planned node, and its inputs and uploads are found at index 0. Two tests
 * compare results with the CPU. The other two keep one engine over two runs and look at its state
 * in between, with a changed guide or with nothing changed, so the order of their runs matters.
 */
#include "gpuAgainstCpu.h"
#include "sphereGroom.h"
#include "testEngine.h"

#include "gpu/InterpolateInputs.h"
#include "gpu/LookEngine.h"
#include "gpu/LookKind.h"
#include "gpu/LookSlots.h"
#include "mesh/ScalpMesh.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/InterpolateGpuHooks.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <set>

namespace velloran::gpu {
namespace {

using gputest::NodeText;
using test::ChainCase;
using test::chainCase;
using test::GpuAgainstCpu;

// The default groom chain after the Interpolate, each node with its default params.
const std::vector<NodeText> defaultChain = {
    {"clump", "Clump"}, {"noise", "Noise"}, {"gravity", "Gravity"}, {"part", "Part"}};

// A case whose chain follows an Interpolate on the sphere groom, the Interpolate dragged.
ChainCase onSphere(std::string label, nlohmann::json interpolate, std::vector<NodeText> chain,
                   double density = 20.4) {
    // The drag names "interpolate", the node name the harness gives the Interpolate it builds, so
    // limitDistance reaches both the CPU's params and the plan.
    ChainCase c =
        chainCase(std::move(label), std::move(chain), {{"interpolate", {{"limitDistance", 0.8}}}});
    test::InterpolatedStart from;
    from.interpolate = std::move(interpolate);
    from.scalp = test::sphereGroomScalp();
    // The guide data is made from this same scalp, so the scalp has to be set first.
    from.guides = test::sphereGuideData(*from.scalp);
    from.density = density;
    c.interpolated = std::move(from);
    return c;
}

std::vector<uint32_t> kindsOf(const LookPlan& plan) {
    std::vector<uint32_t> kinds;
    for (const LookNode& node : plan.nodes)
        kinds.push_back(node.kind);
    return kinds;
}

std::vector<uint8_t> positionBytes(LookEngine& engine) {
    // Three floats per point, so 100 points give 1200 bytes. targetCount belongs to the last run,
    // so call this after one.
    return engine.readBuffer(slot::positions, engine.targetCount * 3 * sizeof(float));
}

TEST_F(GpuAgainstCpu, InterpolateAloneMatchesTheCpuBitForBit) {
    // The chain is empty, so the output is the Interpolate's own and no later node can hide a
    // difference.
    ChainCase c = onSphere("interpolate without clearance", {{"keepClearance", false}}, {});
    // Asks for identical position bits; the frames are still compared within the tolerance.
    c.exactPoints = true;
    test::PlannedChain chain(c);
    ASSERT_TRUE(chain.planned()) << chain.reason();
    EXPECT_EQ(kindsOf(chain.run().plan),
              (std::vector<uint32_t>{kindNumber(LookKind::Interpolate)}));
    for (const bool pointsMode : {true, false}) {
        const std::string label = pointsMode ? "per point" : "per strand";
        ASSERT_NO_THROW(chain.runOn(*engine, pointsMode)) << label;
        chain.expectTargetsAsCpu(*engine, label);
    }
}

TEST_F(GpuAgainstCpu, TheDefaultGroomChainWithClearanceMatchesTheCpu) {
    ChainCase c = onSphere("interpolate with clearance -> clump -> noise -> gravity -> part",
                           nlohmann::json::object(), defaultChain);
    // Positions agree within the tolerance; a side on a short, bent tip segment turns those
    // differences into more than the tolerance, so the frames are compared where the points
    // are exact.
    c.all = false;
    test::PlannedChain chain(c);
    ASSERT_TRUE(chain.planned()) << chain.reason();
    // Only the first planned node is checked here, and the list has to be non-empty before front()
    // is called.
    const std::vector<uint32_t> kinds = kindsOf(chain.run().plan);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), kindNumber(LookKind::Interpolate));
    EXPECT_NE(chain.run().plan.inputs.front().interpolate->clearance, nullptr)
        << "the Interpolate keeps clearance on the GPU";
    // The clearance must bite, or the chain proves nothing about it.
    const StrandSet& resampled = *chain.run().start;
    EXPECT_GT(resampled.strandCount(), 200u);
    for (const bool pointsMode : {true, false}) {
        const std::string label = pointsMode ? "per point" : "per strand";
        ASSERT_NO_THROW(chain.runOn(*engine, pointsMode)) << label;
        chain.expectTargetsAsCpu(*engine, label);
    }
}

// The binding's groups whose entries name the guide.
std::set<std::size_t> groupsBoundTo(const Binding& binding, uint32_t guide) {
    // A set, because a group may name the guide in several entries and should still count once.
    std::set<std::size_t> groups;
    for (std::size_t g = 0; g < binding.chunks.size(); ++g) {
        const BindingChunk& chunk = *binding.chunks[g];
        // The last offset is the number of entries in the chunk, so this visits the entries of all
        // its strands without going strand by strand.
        for (std::size_t e = 0; e < chunk.offsets.back(); ++e)
            if (chunk.guideAt(e) == guide)
                groups.insert(g);
    }
    return groups;
}

std::shared_ptr<const Binding> plannedBinding(const test::PlannedChain& chain) {
    // Returned as a shared pointer so that a caller can keep a binding alive over a replan.
    // Comparing it with the next binding is then reliable, since its address cannot be reused
    // meanwhile.
    return chain.run().plan.inputs.front().interpolate->binding->binding;
}

TEST_F(GpuAgainstCpu, DraggingOneGuideRepacksOnlyTheGroupsBoundAgain) {
    // A density of 400 instead of 20.4 gives enough strands for many groups, without which
    // repacking some and repacking all could not be told apart.
    ChainCase c = onSphere("many groups", nlohmann::json::object(), {{"noise", "Noise"}}, 400.0);
    c.pointsModes = {true};
    test::PlannedChain chain(c);
    ASSERT_TRUE(chain.planned()) << chain.reason();
    ASSERT_NO_THROW(chain.runOn(*engine, true));
    chain.expectTargetsAsCpu(*engine, "before the drag");
    // Copied, not referenced, because the next run on this engine updates the pack in place.
    const BindingPack before = engine->nodeUploads[0].interpolate.pack;
    const std::shared_ptr<const Binding> first = plannedBinding(chain);
    ASSERT_GT(before.groups.size(), 8u);

    // The index of the guide to move. The same number picks out the groups bound to it further
    // down.
    constexpr int moved = 5;
    const ScalpMesh& scalp = *chain.groom().session.lastResult().scalp;
    // Replans with the same preview and the same engine; a new PlannedChain or engine would have
    // nothing to reuse.
    ASSERT_TRUE(chain.replanWithGuides(test::sphereGuideData(scalp, moved, {0.03f, 0.0f, 0.02f})))
        << chain.reason();
    const std::shared_ptr<const Binding> second = plannedBinding(chain);
    ASSERT_NE(second, first) << "the moved root binds the strands near it again";
    ASSERT_NO_THROW(chain.runOn(*engine, true));
    chain.expectTargetsAsCpu(*engine, "after the drag");
    // Saved before the next engine runs, to be set against a full upload at the end.
    const double dragMegabytes = engine->uploadedMegabytes;

    // The CPU binds again the groups its candidates reach from the moved root; every group
    // bound to the guide is among them, and the GPU repacks those and no other.
    const BindingPack& after = engine->nodeUploads[0].interpolate.pack;
    // Both sizes are asserted because the loop uses one index for all four lists.
    ASSERT_EQ(after.groups.size(), before.groups.size());
    ASSERT_EQ(second->chunks.size(), first->chunks.size());
    std::set<std::size_t> repacked, rebound;
    for (std::size_t g = 0; g < after.groups.size(); ++g) {
        // Chunks are compared by pointer, not content: a group the CPU did not bind again keeps
        // its old chunk object in the new binding.
        if (after.groups[g] != before.groups[g])
            repacked.insert(g);
        if (second->chunks[g] != first->chunks[g])
            rebound.insert(g);
        EXPECT_EQ(after.groups[g], second->chunks[g]) << "group " << g;
    }
    // Equality covers both directions: a rebound group left unpacked would keep stale data, and an
    // extra repacked one would be wasted upload.
    EXPECT_EQ(repacked, rebound);
    // Groups bound to the guide after the move are checked here and those bound before it below,
    // because a moved guide can gain some groups and lose others.
    for (const std::size_t g : groupsBoundTo(*second, moved))
        EXPECT_EQ(repacked.count(g), 1u) << "group " << g << " is bound to the moved guide";
    for (const std::size_t g : groupsBoundTo(*first, moved))
        EXPECT_EQ(repacked.count(g), 1u) << "group " << g << " was bound to the moved guide";

    // The same plan on a fresh engine packs every group.
    auto fresh = test::makeTestEngine();
    ASSERT_NO_THROW(chain.runOn(*fresh, true));
    chain.expectTargetsAsCpu(*fresh, "a full pack");
    // The drag has to send less than a tenth of a full upload: if the fresh engine sends 10 MB,
    // the drag must stay under 1 MB.
    EXPECT_LT(dragMegabytes, 0.1 * fresh->uploadedMegabytes)
        << "the drag sends the rebound groups and the guides table, not the field";
}

TEST_F(GpuAgainstCpu, AnUnchangedSecondRunReusesTheWalkedPoints) {
    ChainCase c = onSphere("walk reuse", nlohmann::json::object(), defaultChain);
    c.pointsModes = {true};
    c.all = false;
    test::PlannedChain chain(c);
    ASSERT_TRUE(chain.planned()) << chain.reason();
    ASSERT_NO_THROW(chain.runOn(*engine, true));
    // Kept from the first run, so that the second can be checked to report the same total although
    // it walks no guide.
    const uint64_t guides = engine->walkReport.guideCount;
    EXPECT_EQ(guides, 32u);
    EXPECT_EQ(engine->walkReport.partial, 0u) << "the first run walks every strand";
    EXPECT_EQ(engine->walkReport.guidesToWalk, guides);
    // The reuse in the second run rests on this mark, kept with the first node's uploads.
    EXPECT_TRUE(engine->nodeUploads[0].interpolate.walk.done);
    // Read now, since the second run writes to the same positions buffer.
    const std::vector<uint8_t> first = positionBytes(*engine);

    ASSERT_NO_THROW(chain.runOn(*engine, true));
    // partial changes from 0 to 1 and guidesToWalk from 32 to 0, while guideCount stays at 32: the
    // total does not depend on how many guides are walked.
    EXPECT_EQ(engine->walkReport.partial, 1u) << "the second run keeps the walked strands";
    EXPECT_EQ(engine->walkReport.guidesToWalk, 0u);
    EXPECT_EQ(engine->walkReport.guideCount, guides);
    // Compared byte for byte, stricter than the CPU tolerance, because the same engine repeats the
    // same work from the kept points.
    EXPECT_EQ(positionBytes(*engine), first) << "the kept walk gives the same bits";
    chain.expectTargetsAsCpu(*engine, "the second run");
}

} // namespace
} // namespace velloran::gpu
