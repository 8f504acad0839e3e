/*
 * Checks the functions that hand an Interpolate node's data to a GPU path, mostly by comparing
 * them with the CPU structures they come from. Bindings are read as chunks or as flat rows, guide
 * shapes as unpadded samples, and clearance as a prepared field or a refusal with its reason. The
 * state tests first evaluate a node, export the state of that exact output and then rebind it to
 * moved guide roots, which goes through the node's list of recent bindings. The last test does
 * this while another thread evaluates the same node.
 */
#include "operators/interpolate/InterpolateGpuHooks.h"

#include "bumpScalp.h"
#include "graph/EvalContext.h"
#include "graph/ParamSet.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/BindingRows.h"
#include "operators/interpolate/GuideRows.h"
#include "operators/interpolate/InterpolateBindSettings.h"
#include "operators/interpolate/InterpolateOp.h"
#include "operators/interpolate/RegionMap.h"
#include "operators/interpolate/RegionSource.h"
#include "operators/interpolate/RegionSplit.h"
#include "operators/interpolate/ScalpClearance.h"
#include "operators/interpolate/buildBinding.h"
#include "operators/interpolate/interpolateBindingKey.h"
#include "operators/requireStrands.h"
#include "scalpFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velloran {
namespace {

using optest::makeOperator;
using optest::wavyStrands;

// Straight bindings of roots along x to guides along x, `neighbors` each.
std::shared_ptr<const Binding> bindAlongX(std::size_t roots, std::size_t guides,
                                          long long neighbors) {
    // Roots are 0.5 apart and guides 1 apart: root 2g lies on guide g, and an odd root lies
    // halfway between two. That makes the nearest guide easy to work out. No parts, scalp or
    // regions take part.
    ParamSet params;
    params.set("neighbors", neighbors);
    BindingInputs inputs;
    std::vector<Vec3f> positions;
    for (std::size_t r = 0; r < roots; ++r)
        positions.push_back({0.5f * float(r), 0.0f, 0.0f});
    inputs.rootPositions = std::make_shared<const std::vector<Vec3f>>(positions);
    inputs.rootStates = std::make_shared<const std::vector<uint8_t>>(roots, uint8_t(2));
    for (std::size_t g = 0; g < guides; ++g)
        inputs.guideRoots.push_back({float(g), 0.0f, 0.0f});
    inputs.settings = interpolateBindSettings(params, guides, nullptr, false);
    inputs.key = 7;
    return buildBinding(inputs);
}

TEST(InterpolateGpuHooks, GuideRowsComeInBlocksOfAChunkFromTheBindingsChunks) {
    EXPECT_EQ(interpolateGpuRowBlock(), bindingChunkSize);
    const auto binding = bindAlongX(600, 300, 2);
    const auto table = InterpolateOp::guideRowTable(binding);
    // 600 roots fill two chunks of 256 and leave 88 for a third.
    ASSERT_EQ(table.size(), 3u);
    // The table shares the binding's chunks, so the pointers are equal and no rows are copied.
    EXPECT_EQ(table[2], binding->chunks[2]);
    EXPECT_TRUE(InterpolateOp::guideRowTable(nullptr).empty());

    BindingRows rows;
    InterpolateOp::fillGuideRows(*binding, 250, 10, rows);
    ASSERT_EQ(rows.offsets.size(), 11u);
    // Across the chunk boundary, in strand order: the chunks' own runs one after another.
    std::vector<uint32_t> guides;
    // Chunk offsets start again in each chunk, while the offsets of the filled rows count on from
    // 0 at the first requested root. The running size of the collected guides is therefore the
    // expected end of each row.
    for (std::size_t r = 250; r < 260; ++r) {
        const BindingChunk& chunk = *binding->chunks[r / bindingChunkSize];
        const std::size_t slot = r % bindingChunkSize;
        for (uint32_t e = chunk.offsets[slot]; e < chunk.offsets[slot + 1]; ++e)
            guides.push_back(chunk.guideAt(e));
        EXPECT_EQ(rows.offsets[r - 250 + 1], guides.size()) << r;
    }
    EXPECT_EQ(rows.guides, guides);
    // Row 6 of a block that starts at 250 is root 256, the first slot of chunk 1. It stands at x =
    // 128, and its nearest guide comes first in the row.
    EXPECT_EQ(rows.guides[rows.offsets[6]], 128u) << "root 256 lies on guide 128";
    // A block that starts past the last root gives no rows, only the leading 0. The same `rows`
    // object is passed again, so this also shows that earlier contents are cleared.
    InterpolateOp::fillGuideRows(*binding, 600, 5, rows);
    EXPECT_EQ(rows.offsets, std::vector<uint32_t>{0});
    EXPECT_TRUE(rows.guides.empty());
}

TEST(InterpolateGpuHooks, SeventyThousandGuidesGiveWideIndicesInTheChunksAndTheRows) {
    const auto binding = bindAlongX(300, 70000, 1);
    // 70000 is more than 16 bits can count. The roots reach no further than x = 149.5, so it is
    // the number of guides and not the indices in use that makes the chunk wide.
    EXPECT_TRUE(binding->chunks[0]->wideIndices);
    BindingRows rows;
    InterpolateOp::fillGuideRows(*binding, 299, 1, rows);
    ASSERT_EQ(rows.guides.size(), 1u);
    // Both guides are 0.5 away, so this fixes how the tie falls: to the higher index.
    EXPECT_EQ(rows.guides[0], 150u) << "root 299 lies at x = 149.5, between 149 and 150";
}

TEST(InterpolateGpuHooks, GpuGuideRowsAreTheCpuRowsUnpadded) {
    GuideSet set;
    set.addGuide(1, {{0, 0, 0}, {0, 0, 1}, {0.5f, 0, 2}});
    set.addGuide(2, {{3, 0, 0}, {3, 1, 0}});
    // These point into `set`, so they are taken after its last guide is added, and `set` has to
    // outlive both row structures.
    const std::vector<const Guide*> guides = {&set.guides[0], &set.guides[1]};
    ParamSet params;
    params.set("smoothGuides", true);
    InterpolateGuideRows gpu;
    prepareGpuGuideRows(params, guides, nullptr, 33, gpu);
    // The same sample count and smoothing as above; otherwise the two layouts would hold different
    // curves.
    const GuideRows cpu = prepareGuideRows(guides, 33, true, nullptr);
    // Two guides of 33 samples without padding, so guide 1 starts at index 33.
    ASSERT_EQ(gpu.samples.size(), 66u);
    EXPECT_EQ(gpu.rowLength, 33u);
    for (std::size_t s = 0; s < 33; ++s) {
        // The CPU row keeps its x values together and its y values `stride` further on, whereas a
        // GPU sample holds its coordinates side by side. Stepping by 33 instead of the stride
        // would land in the wrong place if the CPU row is padded.
        EXPECT_EQ(gpu.samples[33 + s].x, cpu.row(1)[s]) << s;
        EXPECT_EQ(gpu.samples[33 + s].y, cpu.row(1)[cpu.stride + s]) << s;
    }
    EXPECT_EQ(gpu.samples[0], (Vec3f{0, 0, 0})) << "offsets from the first sample";
    EXPECT_EQ(gpu.roots, cpu.roots);
    EXPECT_EQ(gpu.lengths, cpu.lengths);
    EXPECT_EQ(gpu.normals, (std::vector<Vec3f>(2, Vec3f{0, 0, 0}))) << "no scalp";
}

TEST(InterpolateGpuHooks, ClearanceIsRefusedWithItsReason) {
    const auto bump = optest::bumpScalp();
    // Three vertices in one spot still make a triangle, so this scalp passes the check for
    // triangles and fails on its size.
    const auto point = std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>(3, Vec3f{1, 1, 1}), std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    struct Case {
        const char* name;
        std::string take;
        bool keepClearance;
        std::shared_ptr<const ScalpMesh> scalp;
        std::string reason;
    };
    // The order of the checks shows in the reasons: settings and an absent or triangle-free scalp
    // share one text, and the size is looked at only after them.
    const Case cases[] = {
        {"take length, before the scalp", "length", true, nullptr, "it does not keep clearance"},
        {"keepClearance off", "shape", false, bump, "it does not keep clearance"},
        {"no scalp", "shape", true, nullptr, "it does not keep clearance"},
        {"points but no triangles", "shape", true,
         std::make_shared<const ScalpMesh>(std::vector<Vec3f>(3, Vec3f{0, 0, 0}),
                                           std::vector<ScalpMesh::Triangle>{}),
         "it does not keep clearance"},
        {"a scalp of no size", "shape", true, point, "its scalp has no size"},
        {"a scalp with a size", "shape", true, bump, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParamSet params;
        params.set("take", c.take);
        params.set("keepClearance", c.keepClearance);
        // New for each case, so the empty string expected on success means that no reason was
        // written, not that an older one was cleared.
        std::string reason;
        const auto clearance = interpolateGpuClearance(params, c.scalp, reason);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(clearance != nullptr, c.reason.empty());
        // This function answers only whether clearance applies. For the scalp of no size it says
        // yes although the GPU data is refused, so a caller cannot use it in place of the null
        // check.
        EXPECT_EQ(interpolateKeepsClearance(params, c.scalp.get()),
                  c.reason != "it does not keep clearance");
    }
    // With nothing set, clearance is still prepared: both parameters have defaults that allow it.
    ParamSet params;
    std::string reason;
    const auto gpu = interpolateGpuClearance(params, bump, reason);
    ASSERT_TRUE(gpu);
    // Built from the same scalp, so the limits must be equal exactly and not just within a
    // tolerance.
    const ScalpClearance cpu = buildClearance(bump);
    EXPECT_EQ(gpu->clearanceMargin, cpu.clearanceMargin);
    EXPECT_EQ(gpu->clearanceEase, cpu.clearanceEase);
    EXPECT_EQ(gpu->clearanceMaxStep, cpu.clearanceMaxStep);
    EXPECT_EQ(gpu->clearanceReach, cpu.clearanceReach);
    EXPECT_EQ(gpu->clearanceBand, cpu.clearanceBand);
    EXPECT_EQ(gpu->sideLimit, cpu.sideLimit);
    ASSERT_TRUE(gpu->bandCells);
    EXPECT_FALSE(gpu->bandCells->empty());
    EXPECT_FALSE(gpu->restPose) << "a scalp in its rest pose collides with its own field";
}

// Two guides, the second leaning toward +y and with a thickness of 2.
std::shared_ptr<GuideSet> twoGuidesOneThick() {
    auto guides = std::make_shared<GuideSet>();
    guides->addGuide(1, {{0, 0, 0}, {0, 0, 1}});
    // The thickness is on one guide only, which is enough for the state to report blended guide
    // channels.
    guides->addGuide(2, {{9, 0, 0}, {9, 0.5f, 1}});
    guides->guides[1].attributes["thickness"] = 2.0f;
    return guides;
}

TEST(InterpolateGpuHooks, ExportsTheStateOfTheStrandsTheNodeLastProduced) {
    auto op = makeOperator("Interpolate");
    const auto strands = wavyStrands(300, 4);
    EvalContext context;
    const auto guides = twoGuidesOneThick();
    const auto mine =
        sharedInput<StrandSet>(op->evaluate(context, {strandsValue(strands), PortValue{guides}}));
    InterpolateState state;
    // A state belongs to one output object. The node's own input and another operator's node are
    // both refused before the real output is accepted.
    EXPECT_FALSE(exportInterpolateState(*op, strands, state)) << "the input, not the output";
    EXPECT_FALSE(exportInterpolateState(*makeOperator("Length"), mine, state)) << "not Interpolate";
    ASSERT_TRUE(exportInterpolateState(*op, mine, state));
    // The memo is read without evaluating again, so it still describes `mine`.
    const auto memo = dynamic_cast<InterpolateOp&>(*op).memoCopy();
    EXPECT_EQ(state.binding, memo.binding);
    EXPECT_EQ(state.bindingKey, memo.bindingKey);
    EXPECT_EQ(state.strandCount, 300u);
    EXPECT_EQ(state.guideRoots, memo.binding->guideRoots);
    // The guides and the input strands are compared as pointers: the state refers to the node's
    // inputs and does not duplicate them.
    EXPECT_EQ(state.guides, guides);
    EXPECT_EQ(state.inputStrands, strands);
    EXPECT_TRUE(state.blendsGuideChannels);

    // One evaluation with other strands replaces the memo. `mine` is still alive and unchanged,
    // but the node can no longer describe it.
    op->evaluate(context, {strandsValue(wavyStrands(20, 4)), PortValue{guides}});
    InterpolateState later;
    EXPECT_FALSE(exportInterpolateState(*op, mine, later)) << "it has since made other strands";
}

TEST(InterpolateGpuHooks, RebindingToTheSameRootsTwiceHitsTheList) {
    auto op = makeOperator("Interpolate");
    auto& node = dynamic_cast<InterpolateOp&>(*op);
    EvalContext context;
    const auto out = sharedInput<StrandSet>(
        op->evaluate(context, {strandsValue(wavyStrands(300, 4)), PortValue{twoGuidesOneThick()}}));
    InterpolateState state;
    ASSERT_TRUE(exportInterpolateState(*op, out, state));
    // Held separately because a successful rebind replaces state.binding in place.
    const std::shared_ptr<const Binding> before = state.binding;
    // The first root stays and the second moves from x = 9 to 8. The default locations carry no
    // place on a scalp, which fits a node that ran without one.
    const std::vector<Vec3f> moved = {{0, 0, 0}, {8, 0, 0}};
    const std::vector<StrandRoot> locations(2);
    // One root for a binding of two guides is refused, as the number of guides must stay the same.
    EXPECT_FALSE(
        rebindInterpolateState(*op, nullptr, std::vector<Vec3f>{{0, 0, 0}}, locations, state))
        << "another guide count";
    EXPECT_FALSE(rebindInterpolateState(*makeOperator("Length"), nullptr, moved, locations, state));
    ASSERT_TRUE(rebindInterpolateState(*op, nullptr, moved, locations, state));
    EXPECT_NE(state.binding, before);
    EXPECT_EQ(state.guideRoots, moved);
    EXPECT_EQ(state.binding->guideRoots, moved);
    const auto kept = node.recentBindingsCopy();
    ASSERT_EQ(kept.size(), 2u);
    // The newest binding stands first; the one from the evaluation is the other entry.
    EXPECT_EQ(kept[0].binding, state.binding);

    InterpolateState again;
    // A second state of the same output is moved to the same roots. An equal pointer and a list
    // that has not grown show that nothing was built again.
    ASSERT_TRUE(exportInterpolateState(*op, out, again));
    ASSERT_TRUE(rebindInterpolateState(*op, nullptr, moved, locations, again));
    EXPECT_EQ(again.binding, state.binding) << "found in the list";
    EXPECT_EQ(node.recentBindingsCopy().size(), 2u);
}

// A state bound over a 4 x 4 grid painted red on its first half of triangles and blue on the
// rest, one guide in each.
struct PaintedState {
    std::shared_ptr<const ScalpMesh> scalp;
    InterpolateState state;
    // The grid has 32 triangles. Triangle 0 is in the red half and triangle 31 in the blue one, so
    // each region has one guide.
    std::vector<StrandRoot> guideLocations = {{0, 0.3f, 0.3f}, {31, 0.3f, 0.3f}};

    PaintedState() {
        // A copy, since the colours are added to it. They must be in place before the region map
        // is built from this scalp.
        auto painted = std::make_shared<ScalpMesh>(*optest::quadGrid(4, 4));
        std::vector<ScalpMesh::Color> corners;
        // Colours are given per corner, three for each triangle in triangle order. Triangles 0 to
        // 15 are red and 16 to 31 blue, so no triangle mixes the two.
        for (std::size_t t = 0; t < painted->triangles().size(); ++t)
            for (int k = 0; k < 3; ++k)
                corners.push_back(t < 16 ? ScalpMesh::Color{1, 0, 0, 1}
                                         : ScalpMesh::Color{0, 0, 1, 1});
        painted->setColorSet("zones", corners);
        scalp = painted;
        auto source = std::make_shared<RegionSource>();
        source->map = std::make_shared<const RegionMap>(EvalContext{}, "zones", scalp);
        // One colour per root, in the order of the positions below: the first root is red and the
        // other two are blue.
        source->rootColours = std::make_shared<const std::vector<Vec3f>>(
            std::vector<Vec3f>{{1, 0, 0}, {0, 0, 1}, {0, 0, 1}});
        source->name = "zones";
        ParamSet params;
        BindingInputs inputs;
        inputs.rootPositions = std::make_shared<const std::vector<Vec3f>>(
            std::vector<Vec3f>{{0.5f, 0.5f, 0}, {3.5f, 3.5f, 0}, {3.5f, 3.0f, 0}});
        inputs.rootStates = std::make_shared<const std::vector<uint8_t>>(3, uint8_t(2));
        for (const StrandRoot& location : guideLocations)
            inputs.guideRoots.push_back(scalp->positionAt(location));
        inputs.settings = interpolateBindSettings(params, 2, nullptr, false);
        inputs.regionSource = source;
        // The split depends on the guides' locations and goes into the binding with its source,
        // which is what a later rebind has to agree with.
        inputs.regionSplit = buildRegionSplit(*source, guideLocations, nullptr);
        state.binding = buildBinding(inputs);
        state.guideRoots = inputs.guideRoots;
    }
};

TEST(InterpolateGpuHooks, ARebindThatChangesTheGuidesRegionsRefuses) {
    PaintedState painted;
    ASSERT_EQ(painted.state.binding->regionSplit->regionColours.size(), 2u);
    auto op = makeOperator("Interpolate");
    struct Case {
        const char* name;
        StrandRoot second;
        bool rebound;
    };
    // Triangle 30 is blue like 31, so the guide keeps its region. Triangle 2 is red, which would
    // put both guides in red and leave the two blue roots without one.
    for (const Case& c :
         {Case{"within blue", {30, 0.2f, 0.2f}, true}, Case{"onto red", {2, 0.2f, 0.2f}, false}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from a copy, so the first rebind does not alter what the second one
        // begins with.
        InterpolateState state = painted.state;
        const std::vector<StrandRoot> locations = {painted.guideLocations[0], c.second};
        const std::vector<Vec3f> roots = {painted.state.guideRoots[0],
                                          painted.scalp->positionAt(c.second)};
        EXPECT_EQ(rebindInterpolateState(*op, nullptr, roots, locations, state), c.rebound);
        // A refusal leaves the binding it was given. The node has evaluated nothing, so a rebind
        // needs only the state and not a matching output.
        EXPECT_EQ(state.binding == painted.state.binding, !c.rebound);
    }
}

TEST(ConcurrentInterpolateGpuHooks, ExportAndRebindWhileTheNodeEvaluates) {
    auto op = makeOperator("Interpolate");
    const auto guides = twoGuidesOneThick();
    // Different strand counts make a mixed state visible: 700 must not appear together with data
    // of the 300.
    const std::shared_ptr<const StrandSet> sets[2] = {wavyStrands(700, 4), wavyStrands(300, 4)};
    std::atomic<bool> done{false};
    EvalContext context;
    const auto produced =
        sharedInput<StrandSet>(op->evaluate(context, {strandsValue(sets[0]), PortValue{guides}}));
    InterpolateState first;
    ASSERT_TRUE(exportInterpolateState(*op, produced, first));
    std::thread evaluation([&] {
        // The thread has a context of its own and shares only the node and the constant inputs. It
        // starts with the 300 strands, so the memo soon stops describing `produced`.
        EvalContext own;
        for (int k = 1; k <= 20; ++k)
            op->evaluate(own, {strandsValue(sets[k % 2]), PortValue{guides}});
        done = true;
    });
    const std::vector<StrandRoot> locations(2);
    // How often this runs depends on the timing, so no count is expected; it goes on until the
    // other thread has finished its twenty evaluations.
    for (int k = 0; !done; ++k) {
        InterpolateState state;
        // Either answer is right here, as the node may have moved on to other strands. If it does
        // export, the state has to be the one of `produced`.
        if (exportInterpolateState(*op, produced, state)) {
            EXPECT_EQ(state.strandCount, 700u);
        }
        // The rebind starts from the state saved before the thread began, so it can be required to
        // succeed whatever the export did.
        state = first;
        // The second root cycles through seven places from 8.00 to 8.06, so the rebinds ask the
        // shared list for repeated roots as well as new ones.
        const std::vector<Vec3f> moved = {{0, 0, 0}, {8.0f + 0.01f * float(k % 7), 0, 0}};
        ASSERT_TRUE(rebindInterpolateState(*op, nullptr, moved, locations, state));
        EXPECT_EQ(state.binding->rootCount, 700u);
    }
    evaluation.join();
    // Checked after the join, when both threads have finished adding to the list; it must have
    // stayed within its limit.
    EXPECT_LE(dynamic_cast<InterpolateOp&>(*op).recentBindingsCopy().size(),
              InterpolateOp::keptBindings);
}

} // namespace
} // namespace velloran
