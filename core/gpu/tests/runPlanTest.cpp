/*
 * Pins down how a look plan is turned into engine calls, without comparing any computed points.
 * Each test uploads strands to a RecordingEngine, runs a plan and reads the records: which slots a
 * dispatch reads and writes, what is copied, uploaded, timed or published. A table of bad plans
 * shows that a refused run leaves no records at all. The records of an upload and of earlier runs
 * stay until clearRecords, so tests that count calls clear them first, mostly through prepared.
 */
#include "RecordingEngine.h"
#include "planFixtures.h"

#include "gpu/CollideInputs.h"
#include "gpu/CurlInputs.h"
#include "gpu/KernelNames.h"
#include "gpu/LookCentersRun.h"
#include "gpu/LookSlots.h"
#include "gpu/TieInputs.h"
#include "gpu/neededKernels.h"
#include "operators/BlendNeighborsSearch.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <functional>

namespace velloran::gpu {
namespace {

using test::chainOf;
using test::nodeOf;
using test::planOf;
using test::RecordingEngine;
using test::shared;
using test::thrownBy;

// Makes a distinct non-null pointer from a small number, for targets that only have to be present;
// the tests here never read through it.
void* handle(uintptr_t n) { return reinterpret_cast<void*>(n); }

LookTargets textureTargets(int32_t width) {
    LookTargets targets;
    targets.pointTexture = handle(7);
    targets.textureWidth = width;
    return targets;
}

// Uploads the strands and forgets the upload's records, so that only the run's calls remain.
void prepared(RecordingEngine& engine, std::shared_ptr<const StrandSet> strands) {
    engine.uploadStrands(std::move(strands), nullptr, nullptr);
    engine.clearRecords();
}

// A plan the engine must refuse. run does its own upload, since one case needs an engine without
// strands, and message is compared as the whole text, not as a part of it.
struct ErrorCase {
    const char* name;
    std::function<void(RecordingEngine&)> run;
    std::string message;
};

std::vector<ErrorCase> errorCases() {
    // The lambdas hold this pointer by value, because they are called after errorCases has
    // returned.
    const auto four = test::uniformStrands(4, 3);
    return {
        {"no strands uploaded",
         [](RecordingEngine& e) { e.run(chainOf({LookKind::Length}), false, {}); },
         "GPU preview: no strands uploaded"},
        {"four live results",
         [four](RecordingEngine& e) {
             prepared(e, four);
             // Nodes 0, 1 and 2 all read the uploaded points. When node 3 blends 0 with 1, the
             // result of 2 is still waiting for node 4, so the three scratch slots are taken. Node
             // 3 is not the last node and cannot write to the target either, so it finds no slot.
             std::vector<LookNode> nodes = {nodeOf(LookKind::Length), nodeOf(LookKind::Length),
                                            nodeOf(LookKind::Length), nodeOf(LookKind::Blend, 0),
                                            nodeOf(LookKind::Blend, 2)};
             nodes[3].input2 = 1;
             nodes[4].input2 = 3;
             e.run(planOf(nodes), false, {});
         },
         "GPU preview: no buffer free for a node's result"},
        {"25 nodes",
         [four](RecordingEngine& e) {
             prepared(e, four);
             LookPlan plan = chainOf({LookKind::Length});
             // Each new node reads the one before it: the size less one, taken before the push, is
             // the index of the current last node. One node more than the 24 that a test below
             // runs successfully.
             while (plan.nodes.size() < 25)
                 plan.nodes.push_back(nodeOf(LookKind::Length, plan.nodes.size() - 1));
             plan.inputs.resize(25);
             e.run(plan, false, {});
         },
         "GPU preview: more nodes than it runs"},
        {"an input naming itself",
         [four](RecordingEngine& e) {
             prepared(e, four);
             // Node 0 reads node 0. An input has to be a smaller index than the node's own, so
             // that its result exists when the node runs.
             e.run(planOf({nodeOf(LookKind::Length, 0)}), false, {});
         },
         "GPU preview: a node takes the result of one after it"},
        {"a second input naming a later node",
         [four](RecordingEngine& e) {
             prepared(e, four);
             LookNode blend = nodeOf(LookKind::Blend);
             // The same order rule holds for the second input: node 0 may not blend with node 1.
             blend.input2 = 1;
             e.run(planOf({blend, nodeOf(LookKind::Length)}), false, {});
         },
         "GPU preview: a node takes the result of one after it"},
        {"hidden strands with a point texture",
         [](RecordingEngine& e) {
             prepared(e, test::withHidden({3, 3, 3}, {1}));
             e.run(chainOf({LookKind::Length}), false, textureTargets(1024));
         },
         "GPU preview: a point texture of strands with hidden ones"},
        {"a point texture of width 0",
         [four](RecordingEngine& e) {
             prepared(e, four);
             e.run(chainOf({LookKind::Length}), false, textureTargets(0));
         },
         "GPU preview: the point texture's width is 0"},
        {"mapped values one record short",
         [four](RecordingEngine& e) {
             prepared(e, four);
             LookPlan plan = chainOf({LookKind::Length, LookKind::Length});
             // Records for one node, while the plan has two.
             plan.mapped = test::constantFields(1, 3);
             e.run(plan, false, {});
         },
         "GPU preview: mapped values read for another chain"},
        {"an affect read from a node that is no Tie",
         [four](RecordingEngine& e) {
             prepared(e, four);
             LookPlan plan = chainOf({LookKind::Length, LookKind::Length});
             plan.nodes[1].affectUsed = true;
             plan.mapped = test::constantFields(2, 3);
             // A reference into the plan, so both changes below land there. The assignment
             // replaces the whole slot, which is why tieStep is set after it. The 12 values fit 4
             // strands of 3 points; what is wrong is only that step 0 is a Length.
             MappedParam& affect = plan.mapped.fields[1].slots[2];
             affect = test::mappedValues(2, std::vector<float>(12, 0.5f));
             affect.tieStep = 0;
             e.run(plan, false, {});
         },
         "GPU preview: an affect read from a node that is no Tie before it"},
        {"a neighbour naming strand n",
         [four](RecordingEngine& e) {
             prepared(e, four);
             LookPlan plan = chainOf({LookKind::BlendNeighbors});
             BlendNeighborsState state;
             // One neighbour per strand: strand s owns the entries from offsets[s] up to offsets[s
             // + 1]. Strand 2 therefore names strand 4, one past the last valid index of 3, and
             // would read beyond the strands if it were let through.
             state.offsets = {0, 1, 2, 3, 4};
             state.neighbours = {1, 2, 4, 0};
             state.weights = {1.0f, 1.0f, 1.0f, 1.0f};
             state.rootNormals.resize(4);
             plan.inputs[0].blendNeighbors = shared(state);
             e.run(plan, false, {});
         },
         "GPU preview: BlendNeighbors' neighbours are other strands"},
        {"three Collide fields",
         [four](RecordingEngine& e) {
             prepared(e, four);
             LookPlan plan = chainOf({LookKind::Collide});
             CollideInputs collide;
             for (int k = 0; k < 3; ++k)
                 collide.fields.push_back(shared(std::vector<uint32_t>{1, 2}));
             plan.inputs[0].collide = shared(collide);
             e.run(plan, false, {});
         },
         "GPU preview: Collide's fields missing"},
        {"a point buffer past the binding limit",
         [](RecordingEngine& e) {
             // 384 bytes of points per buffer; the strand data of two nodes is 192.
             prepared(e, test::uniformStrands(4, 8));
             // Set after the upload, so the upload itself is not refused, and one byte below the
             // 384 that a point buffer needs, so that the limit is tested at its edge.
             e.bufferLimit = 383;
             e.run(chainOf({LookKind::Length, LookKind::Length}), false, {});
         },
         "GPU preview: a buffer is larger than the GPU binds"},
        {"a kind the engine does not run",
         [four](RecordingEngine& e) {
             prepared(e, four);
             LookPlan plan = chainOf({LookKind::Length});
             plan.nodes[0].kind = 28;
             e.run(plan, false, {});
         },
         "GPU preview: a node this engine does not run"},
        {"a coil by clump after a Width",
         [four](RecordingEngine& e) {
             prepared(e, four);
             // The Width in front makes new widths during the run, and a coil by clump cannot work
             // from those. The curl inputs are filled in so that the order of the two nodes is
             // what gets refused.
             LookPlan plan = chainOf({LookKind::Width, LookKind::Curl});
             plan.nodes[1].flags = {3, 0, 1, 0};
             CurlInputs curl;
             curl.clumpOfStrand = shared(std::vector<uint32_t>(4, 0));
             curl.clumpMembers = shared(std::vector<uint32_t>{0, 4, 0, 1, 2, 3});
             curl.clumpData = shared(std::vector<float>(8, 0.0f));
             curl.clumpCount = 1;
             plan.inputs[1].curl = shared(curl);
             e.run(plan, false, {});
         },
         "GPU preview: a coil by clump on widths the run makes"},
        {"a Tie continuing a node that is no Tie",
         [four](RecordingEngine& e) {
             prepared(e, four);
             LookPlan plan = chainOf({LookKind::Length, LookKind::Tie});
             TieInputs tie;
             tie.startTriangles = shared(std::vector<int32_t>(4, -1));
             tie.strands = shared(std::vector<int32_t>{0, 1});
             // Names node 0 as the Tie to continue, but node 0 is a Length and has no channel to
             // hand on.
             tie.tailSource = 0;
             plan.inputs[1].tie = shared(tie);
             e.run(plan, false, {});
         },
         "GPU preview: Tie's channel from a node that is no Tie before it"},
        {"a Merge branch for other strands",
         [four](RecordingEngine& e) {
             prepared(e, four);
             LookPlan plan = chainOf({LookKind::Merge});
             plan.nodes[0].flags[0] = 1;
             LookCentersRun branch;
             // Input a takes one strand of the four, so input b needs three strands of 3 points.
             // The number of strands is right here and only the points per strand are not, which
             // shows that counting strands is not enough.
             branch.strands = test::uniformStrands(3, 2);
             plan.inputs[0].branchRun = shared(branch);
             e.run(plan, false, {});
         },
         "GPU preview: a Merge's input b's run is for other strands"},
        {"a branch without strands",
         [four](RecordingEngine& e) {
             prepared(e, four);
             LookPlan plan = chainOf({LookKind::Merge});
             // The strands pointer is null here. That differs from a set of no strands, which is a
             // valid branch when input a takes every strand.
             plan.inputs[0].branchRun = shared(LookCentersRun{});
             e.run(plan, false, {});
         },
         "GPU preview: a branch run on a sibling has no strands"},
    };
}

// All checks have to come before the state is saved and the first constants, copy or dispatch go
// out; a refusal halfway would leave a partly written target. Each case gets a new engine, so
// nothing carries over from the one before.
TEST(RunPlan, ExecutionErrorsAreThrownBeforeAnythingIsSubmitted) {
    for (const ErrorCase& c : errorCases()) {
        RecordingEngine engine;
        EXPECT_EQ(thrownBy([&] { c.run(engine); }), c.message) << c.name;
        EXPECT_TRUE(engine.dispatches.empty()) << c.name;
        EXPECT_TRUE(engine.copies.empty()) << c.name;
        EXPECT_TRUE(engine.constants.empty()) << c.name;
        EXPECT_EQ(engine.saveStates, 0) << c.name;
        EXPECT_EQ(engine.publishes, 0) << c.name;
    }
}

TEST(RunPlan, TwentyFourNodesRunThroughTwoScratchSlotsIntoTheTarget) {
    RecordingEngine engine;
    prepared(engine, test::uniformStrands(4, 3));
    LookPlan plan = chainOf({LookKind::Length});
    while (plan.nodes.size() < 24)
        plan.nodes.push_back(nodeOf(LookKind::Length, plan.nodes.size() - 1));
    plan.inputs.resize(24);
    engine.run(plan, false, {});
    const auto lengths = engine.dispatchesOf(kernel::Length);
    ASSERT_EQ(lengths.size(), 24u);
    EXPECT_EQ(lengths[0].bindings.in, slot::points);
    // A node's result slot is chosen while its input is still held, so a plain chain swaps between
    // two slots: node 0 writes scratch0, node 1 scratch1, node 2 scratch0 again, up to node 22.
    // Node 23 is the last and writes straight to the target, which saves a copy.
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i)
        EXPECT_EQ(lengths[i].bindings.out, i % 2 == 0 ? slot::scratch0 : slot::scratch1) << i;
    for (std::size_t i = 1; i < lengths.size(); ++i)
        EXPECT_EQ(lengths[i].bindings.in, lengths[i - 1].bindings.out) << i;
    EXPECT_EQ(lengths.back().bindings.out, slot::positions);
    EXPECT_EQ(engine.resultSlot, slot::positions);
    // Once for the whole run, not once per node.
    EXPECT_EQ(engine.saveStates, 1);
}

TEST(RunPlan, ResultsStayUntilTheirLastReader) {
    RecordingEngine engine;
    prepared(engine, test::uniformStrands(4, 3));
    // 0 -> 5; 1 -> 6 while 0 waits for 2; 2 reads both -> 23; 3 is last -> the target.
    std::vector<LookNode> nodes = {nodeOf(LookKind::Length), nodeOf(LookKind::Length, 0),
                                   nodeOf(LookKind::Blend, 1), nodeOf(LookKind::Length, 2)};
    nodes[2].input2 = 0;
    engine.setPointsMode(false);
    engine.run(planOf(nodes), false, {});
    // The lists are per kernel, so lengths[2] is node 3 of the plan, not node 2, which is the
    // Blend.
    const auto lengths = engine.dispatchesOf(kernel::Length);
    const auto blends = engine.dispatchesOf(kernel::Blend);
    ASSERT_EQ(lengths.size(), 3u);
    ASSERT_EQ(blends.size(), 1u);
    EXPECT_EQ(lengths[0].bindings.out, slot::scratch0);
    EXPECT_EQ(lengths[1].bindings.out, slot::scratch1);
    EXPECT_EQ(blends[0].bindings.in, slot::scratch1);
    // The second input arrives through aux0. Both inputs are still held while the Blend writes,
    // which is why its result needs the third scratch slot.
    EXPECT_EQ(blends[0].bindings.aux0, slot::scratch0);
    EXPECT_EQ(blends[0].bindings.out, slot::scratch2);
    EXPECT_EQ(lengths[2].bindings.in, slot::scratch2);
    EXPECT_EQ(lengths[2].bindings.out, slot::positions);
}

TEST(RunPlan, AnAffectKeepsItsRunsInputAlive) {
    RecordingEngine engine;
    prepared(engine, test::uniformStrands(4, 3));
    // Nodes 1 and 2 are two steps of one graph node; the affect of 2 blends back to the
    // result of node 0, so node 2 may not write over it.
    std::vector<LookNode> nodes = {nodeOf(LookKind::Length, -1, 1), nodeOf(LookKind::Noise, 0, 2),
                                   nodeOf(LookKind::Noise, 1, 2), nodeOf(LookKind::Length, 2, 3)};
    // The third argument of nodeOf groups the steps: nodes 1 and 2 share the 2. Without the
    // affect, node 0's slot would be free again once node 1 had read it, and node 2 could write
    // there.
    nodes[2].affectUsed = true;
    nodes[2].affect = 0.25f;
    engine.run(planOf(nodes), false, {});
    const auto noises = engine.dispatchesOf(kernel::NoisePoints);
    const auto affects = engine.dispatchesOf(kernel::Affect);
    ASSERT_EQ(noises.size(), 2u);
    ASSERT_EQ(affects.size(), 1u);
    EXPECT_EQ(noises[0].bindings.out, slot::scratch1);
    EXPECT_EQ(noises[1].bindings.out, slot::scratch2);
    // The blend is done in place: scratch2 already holds the second Noise result, and the affect
    // mixes it with node 0's result from scratch0. No further slot is needed.
    EXPECT_EQ(affects[0].bindings.in, slot::scratch0);
    EXPECT_EQ(affects[0].bindings.out, slot::scratch2);
    EXPECT_EQ(engine.blockOf(affects[0]).value[0], 0.25f);
    EXPECT_EQ(engine.blockOf(affects[0]).flag[2], 1u);
}

TEST(RunPlan, APlanOfNoNodesCopiesThePointsAndWithAllComputesLines) {
    RecordingEngine engine;
    prepared(engine, test::uniformStrands(4, 3));
    engine.run(LookPlan{}, false, {});
    ASSERT_EQ(engine.copies.size(), 1u);
    EXPECT_EQ(engine.copies[0].source, slot::points);
    EXPECT_EQ(engine.copies[0].target, slot::positions);
    // 12 points of 12 bytes each.
    EXPECT_EQ(engine.copies[0].bytes, 12u * 12u);
    EXPECT_TRUE(engine.dispatches.empty());
    EXPECT_EQ(engine.resultSlot, slot::positions);

    engine.clearRecords();
    engine.setPointsMode(false);
    engine.run(LookPlan{}, true, {});
    ASSERT_EQ(engine.copies.size(), 1u);
    ASSERT_EQ(engine.dispatches.size(), 1u);
    const RecordingEngine::Dispatch& lines = engine.dispatches[0];
    EXPECT_EQ(lines.kernel, kernel::Lines);
    // Lines reads the target, so the copy has to be made before it even when the plan has no
    // nodes.
    EXPECT_EQ(lines.bindings.in, slot::positions);
    EXPECT_EQ(lines.bindings.out, slot::normals);
    EXPECT_EQ(lines.bindings.out2, slot::tangents);
    EXPECT_EQ(lines.bindings.out3, slot::sides);
    EXPECT_EQ(lines.groupsX, 1u);
    EXPECT_EQ(engine.blockOf(lines).strandCount, 4u);
    EXPECT_EQ(engine.blockOf(lines).uniformCount, 3u);
    EXPECT_EQ(engine.blockOf(lines).pointCount, 12u);
    EXPECT_EQ(engine.publishes, 1); // no viewport buffers: the engine's own are published
}

TEST(RunPlan, OnlyWidthNodesCopyThePointsAndWriteWidthsIntoSlotSeven) {
    RecordingEngine engine;
    prepared(engine, test::uniformStrands(4, 3));
    LookTargets targets;
    targets.positions = handle(1);
    targets.uvWidths = handle(2);
    engine.run(chainOf({LookKind::Width, LookKind::Width}), false, targets);
    const auto widths = engine.dispatchesOf(kernel::WidthPoints);
    ASSERT_EQ(widths.size(), 2u);
    // Neither node makes points, so both read the uploaded ones, and the second writes over the
    // widths of the first.
    for (const auto& width : widths) {
        EXPECT_EQ(width.bindings.in, slot::points);
        EXPECT_EQ(width.bindings.out, slot::madeWidths);
        EXPECT_EQ(width.groupsX, 1u);
    }
    ASSERT_EQ(engine.copies.size(), 1u);
    EXPECT_EQ(engine.copies[0].source, slot::points);
    EXPECT_EQ(engine.copies[0].target, slot::positions);
    EXPECT_EQ(engine.resultSlot, slot::positions);
    EXPECT_TRUE(engine.lastRunMadeWidths);
    EXPECT_TRUE(engine.targetsBound);
    // The caller's own buffers were bound and written, so the engine has none of its own to
    // publish.
    EXPECT_EQ(engine.publishes, 0);
    ASSERT_TRUE(engine.uvWidthsWritten);
    // One dispatch after both nodes, not one per node, so only the final widths reach the caller's
    // buffer.
    const auto uv = engine.dispatchesOf(kernel::UvWidths);
    ASSERT_EQ(uv.size(), 1u);
    EXPECT_EQ(uv[0].bindings.in, slot::madeWidths);
    EXPECT_EQ(uv[0].bindings.out, slot::uvWidths);
    // -1 marks a binding that the dispatch does not use.
    EXPECT_EQ(uv[0].bindings.aux0, -1);
    EXPECT_EQ(engine.blockOf(uv[0]).pointCount, 12u);
}

TEST(RunPlan, HiddenStrandsGatherTheShownPoints) {
    // Strand 1 of three is hidden: 5 of 8 points are shown.
    RecordingEngine engine;
    prepared(engine, test::withHidden({2, 3, 3}, {1}));
    engine.setPointsMode(false);
    engine.run(chainOf({LookKind::Length}), false, {});
    EXPECT_EQ(engine.targetCount, 5u);
    ASSERT_TRUE(engine.hasBuffer(slot::shownPoints));
    // Five indices of 4 bytes. The strands start at points 0, 2 and 5, so with strand 1 hidden the
    // list has room for points 0, 1, 5, 6 and 7.
    EXPECT_EQ(engine.buffers[slot::shownPoints].size(), 20u);
    const auto length = engine.dispatchesOf(kernel::Length);
    ASSERT_EQ(length.size(), 1u);
    // With hidden strands the nodes still work on all points and write to the full-size slot; the
    // gather afterwards packs the shown ones into the target.
    EXPECT_EQ(length[0].bindings.out, slot::fullPositions);
    const auto gather = engine.dispatchesOf(kernel::Gather);
    ASSERT_EQ(gather.size(), 1u);
    EXPECT_EQ(gather[0].bindings.in, slot::fullPositions);
    EXPECT_EQ(gather[0].bindings.out, slot::positions);
    EXPECT_EQ(gather[0].bindings.aux0, slot::shownPoints);
    EXPECT_EQ(gather[0].bindings.out2, -1);
    EXPECT_EQ(engine.blockOf(gather[0]).flag[0], 0u);
    EXPECT_EQ(engine.blockOf(gather[0]).pointCount, 5u);
    // The result stays the full-size array, although the target holds the gathered points.
    EXPECT_EQ(engine.resultSlot, slot::fullPositions);

    // Clearing drops the records but not the buffers, so a list that is still in place needs no
    // new upload.
    engine.clearRecords();
    engine.run(chainOf({LookKind::Length}), true, {});
    EXPECT_TRUE(engine.uploads.end() ==
                std::find_if(engine.uploads.begin(), engine.uploads.end(),
                             [](const auto& u) { return u.slot == slot::shownPoints; }))
        << "the list is uploaded once per change";
    const auto lines = engine.dispatchesOf(kernel::Lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].bindings.in, slot::fullPositions);
    EXPECT_EQ(lines[0].bindings.out, slot::fullNormals);
    EXPECT_EQ(lines[0].bindings.out3, slot::fullSides);
    const auto gathers = engine.dispatchesOf(kernel::Gather);
    // Four arrays have to be gathered. The first dispatch, with flag 1, takes the normals and
    // tangents along with the positions; the sides follow in a second one with flag 0, which moves
    // a single array. All of them use the same list of shown points.
    ASSERT_EQ(gathers.size(), 2u);
    EXPECT_EQ(engine.blockOf(gathers[0]).flag[0], 1u);
    EXPECT_EQ(gathers[0].bindings.out2, slot::normals);
    EXPECT_EQ(gathers[0].bindings.aux1, slot::fullNormals);
    EXPECT_EQ(gathers[0].bindings.aux2, slot::fullTangents);
    EXPECT_EQ(engine.blockOf(gathers[1]).flag[0], 0u);
    EXPECT_EQ(gathers[1].bindings.in, slot::fullSides);
    EXPECT_EQ(gathers[1].bindings.out, slot::sides);
    EXPECT_EQ(gathers[1].bindings.aux0, slot::shownPoints);
}

TEST(RunPlan, ThePointTextureReadsTheWidthsTheRunMade) {
    for (const bool width : {false, true}) {
        RecordingEngine engine;
        prepared(engine, test::uniformStrands(4, 3));
        LookPlan plan =
            width ? chainOf({LookKind::Length, LookKind::Width}) : chainOf({LookKind::Length});
        engine.run(plan, false, textureTargets(1024));
        const auto texture = engine.dispatchesOf(kernel::PointsTexturePoints);
        ASSERT_EQ(texture.size(), 1u) << width;
        EXPECT_EQ(texture[0].bindings.in, slot::positions);
        // Without a Width node the run makes no widths, so the texture has to fall back to the
        // uploaded ones; slot 7 would then hold nothing from this run.
        EXPECT_EQ(texture[0].bindings.aux0, width ? slot::madeWidths : slot::widths);
        EXPECT_NE(texture[0].bindings.image, 0);
        EXPECT_EQ(engine.blockOf(texture[0]).flag[0], 1024u);
        EXPECT_EQ(engine.blockOf(texture[0]).pointCount, 12u);
    }
}

TEST(RunPlan, TimestampsFollowTheTimedCommands) {
    RecordingEngine engine;
    prepared(engine, test::uniformStrands(4, 3));
    engine.run(chainOf({LookKind::Length, LookKind::Width}), true, {});
    // Each row is a category and the timestamps where its interval starts and ends. An interval
    // starts at the stamp that ended the one before, so four intervals need five stamps, 0 to 4.
    // The two nodes come first with positive categories; work that belongs to no node has negative
    // ones.
    const std::vector<std::array<int64_t, 3>> expected = {
        {1, 0, 1}, {5, 1, 2}, {-1, 2, 3}, {-2, 3, 4}};
    ASSERT_EQ(engine.timingEntries.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(engine.timingEntries[k].category, expected[k][0]) << k;
        EXPECT_EQ(engine.timingEntries[k].start, uint64_t(expected[k][1])) << k;
        EXPECT_EQ(engine.timingEntries[k].end, uint64_t(expected[k][2])) << k;
    }
    EXPECT_EQ(engine.timestamps, (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(engine.timestampCount, 5u);
    EXPECT_EQ(engine.restoredWith, 5u);
    EXPECT_TRUE(engine.timingsPending);
    EXPECT_EQ(engine.lastRunSlot, slot::positions);
    EXPECT_TRUE(engine.lastRunAll);
    // Every dispatch has a constants block of its own, which is what lets blockOf look one up for
    // a given dispatch.
    EXPECT_EQ(engine.constants.size(), engine.dispatches.size());
}

TEST(RunPlan, PointStrandsRunOncePerUploadInPointsMode) {
    RecordingEngine engine;
    prepared(engine, test::strandsOf({2, 3, 5}));
    engine.run(chainOf({LookKind::Length}), false, {});
    // The strands have different lengths, so a per point kernel cannot find a point's strand by
    // dividing and needs the map made first. Runs on uniform strands have no such step, as the
    // timings above show. The 10 points are 2 + 3 + 5.
    ASSERT_FALSE(engine.dispatches.empty());
    EXPECT_EQ(engine.dispatches[0].kernel, kernel::PointStrands);
    EXPECT_EQ(engine.dispatches[0].bindings.out, slot::pointStrands);
    EXPECT_EQ(engine.blockOf(engine.dispatches[0]).strandCount, 3u);
    EXPECT_EQ(engine.blockOf(engine.dispatches[0]).pointCount, 10u);
    EXPECT_EQ(engine.timingEntries[0].category, -6);
    // The map remembers the upload it was made for. The next run finds the same generation and
    // skips the dispatch.
    EXPECT_EQ(engine.pointStrandsGeneration, engine.uploadGeneration);

    engine.clearRecords();
    engine.run(chainOf({LookKind::Length}), false, {});
    EXPECT_TRUE(engine.dispatchesOf(kernel::PointStrands).empty());
    // A new upload makes the old map out of date, but per strand kernels do not read it, so it
    // must not be rebuilt here.
    engine.uploadStrands(test::strandsOf({2, 3, 5}), nullptr, nullptr);
    engine.clearRecords();
    engine.setPointsMode(false);
    engine.run(chainOf({LookKind::Length}), false, {});
    EXPECT_TRUE(engine.dispatchesOf(kernel::PointStrands).empty()) << "per strand kernels";
}

TEST(RunPlan, EveryNeededKernelIsWaitedFor) {
    RecordingEngine engine;
    prepared(engine, test::uniformStrands(2, 2));
    const LookPlan plan = chainOf({LookKind::Length, LookKind::Noise});
    engine.run(plan, false, {});
    // The expected kernels come from neededKernels for the same plan and not from a fixed list, so
    // this holds the engine to that function and does not check the function itself.
    EXPECT_EQ(engine.waited, neededKernels(plan));
}

} // namespace
} // namespace velloran::gpu
