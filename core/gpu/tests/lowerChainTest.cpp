/*
 * Checks that lowerChain fills one inputs entry per chain step, and that a LookInputs cache
 * carries the expensive parts from one plan to the next. A test builds a graph, takes its chain
 * with outputChain, plans the nodes with planChainNodes and only then lowers; each stage needs
 * what the one before it filled in. Small hand-made chains cover the longest strand, refusal and
 * clearing. Evaluated grooms then take every kind through two plans on one cache, and the records
 * are compared by address.
 */
#include "gpu/lowerChain.h"

#include "gpu/InterpolateInputs.h"
#include "gpu/LookCentersRun.h"
#include "gpu/LookKind.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/planChainNodes.h"
#include "gpu/plannerQueries.h"
#include "gpuFixtures.h"
#include "guides/FlowSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/ScalpHistory.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <array>

namespace velloran::gpu {
namespace {

using gputest::TestGraph;

// scatter (cached strands) -> noise -> gravity -> output
struct GravityChain {
    TestGraph g;
    LookChain chain;
    LookPlan plan;

    // Stops after planning, so each test calls lowerChain itself with its own cache. The checks
    // here are EXPECT because the ASSERT macros return from the function, which a constructor does
    // not allow; a failed plan is recorded and the test goes on.
    explicit GravityChain(bool cached) {
        const uint32_t scatter = g.add("scatter", "Scatter");
        const uint32_t noise = g.add("noise", "Noise");
        const uint32_t gravity = g.add("gravity", "Gravity");
        g.link(scatter, noise);
        g.link(noise, gravity);
        g.output(gravity);
        // Planning succeeds with or without these strands; only lowering the gravity step needs
        // them. The longest of the three has 5 points, so 4 segments of 0.5 give the length 2
        // expected below.
        if (cached)
            g.cache(noise, gputest::upright({4, 3, 5}, 0.5f));
        std::string reason;
        EXPECT_TRUE(outputChain(g.doc, chain, reason)) << reason;
        EXPECT_TRUE(planChainNodes(g.doc, chain, {}, plan.nodes, reason)) << reason;
    }
};

TEST(LowerChainTest, KindsWithoutInputsLowerWithTheLongestInputStrand) {
    GravityChain c(true);
    LookInputs cache;
    LoweringInputs inputs;
    std::string reason;
    ASSERT_TRUE(lowerChain(cache, c.g.doc, c.chain, c.plan, inputs, reason)) << reason;
    // The steps are noise and gravity, in that order; the scatter they start from gets no entry.
    ASSERT_EQ(c.plan.inputs.size(), 2u);
    EXPECT_EQ(c.plan.inputs[0].longest, 0.0f) << "Noise reads no longest strand";
    EXPECT_EQ(c.plan.inputs[1].longest, 2.0f);
    EXPECT_EQ(inputs.runNodes, (std::set<uint32_t>{c.g.id("noise"), c.g.id("gravity")}));
    // A copy of the pointer, so the check after the second lowering compares identity: an equal
    // length measured anew in another object would fail.
    const auto entry = cache.longestCache.at(c.g.id("gravity"));
    ASSERT_TRUE(lowerChain(cache, c.g.doc, c.chain, c.plan, inputs, reason)) << reason;
    EXPECT_EQ(cache.longestCache.at(c.g.id("gravity")), entry) << "reused for the same strands";

    TestGraph other;
    // A planted key that no lowering here would write, so its absence later can only come from
    // clearing. The graph `c` is still alive at that point, so the two documents have different
    // addresses.
    cache.longestCache[999] = nullptr;
    GravityChain again(true);
    ASSERT_TRUE(lowerChain(cache, again.g.doc, again.chain, again.plan, inputs, reason));
    EXPECT_EQ(cache.longestCache.count(999), 0u) << "another graph clears the cache";
    EXPECT_EQ(cache.graph, &again.g.doc);
}

// The noise step comes first and needs no evaluated strands, yet the plan's inputs must stay
// empty: a refusal leaves no half-filled list behind.
TEST(LowerChainTest, AGravityWithoutEvaluatedInputIsRefused) {
    GravityChain c(false);
    LookInputs cache;
    LoweringInputs inputs;
    std::string reason;
    EXPECT_FALSE(lowerChain(cache, c.g.doc, c.chain, c.plan, inputs, reason));
    EXPECT_EQ(reason, "not evaluated");
    EXPECT_TRUE(c.plan.inputs.empty());
}

using gputest::chainText;
using gputest::EvaluatedGroom;
using gputest::graphText;
using gputest::LinkText;
using gputest::NodeText;

// The node's records, in the order of `gpu::LookNodeInputs`.
std::array<std::shared_ptr<const void>, 16> recordsOf(const LookNodeInputs& in) {
    // The position in this list is the number that recordOfKind holds, and identitiesOf relies on
    // Interpolate being 0 and the branch run 15. A record inserted in the middle shifts both; the
    // new size must also reach the loop over 16 records in the test below.
    return {in.interpolate, in.clump,  in.curl,    in.part,     in.collide,        in.hairGrid,
            in.tie,         in.root,   in.twist,   in.restore,  in.blendNeighbors, in.tangle,
            in.flow,        in.jiggle, in.meshCut, in.branchRun};
}

// Per kind the index in `recordsOf` of the record its builder fills, -1 for kinds without one.
constexpr std::array<int, 28> recordOfKind = {0, -1, 1, -1, 2, -1, 3,  -1, -1, 4,  -1, -1, 5,  5,
                                              6, 7,  7, 7,  7, 8,  -1, 9,  10, 11, 12, 13, 14, 15};

// Kinds whose lowering must give a length above 0. This is independent of having a record: kind 7
// has a length and no record, kind 18 a record and no length, kind 9 both.
bool readsLongestStrand(uint32_t k) {
    return (k >= 7 && k <= 10) || (k >= 12 && k <= 17) || (k >= 20 && k <= 25);
}

// The sizes of the cache's per-node maps but `longestCache`.
std::vector<std::size_t> builderEntries(const LookInputs& c) {
    // Fourteen counts, matched by the vectors of 14 zeros in the test below. longestCache is left
    // out because the graph that triggers the clearing puts its own gravity entry there at once.
    return {c.hairGridCache.size(), c.tieCache.size(),         c.partnerCache.size(),
            c.rootCache.size(),     c.twistCache.size(),       c.jiggleCache.size(),
            c.meshCutCache.size(),  c.centersRuns.size(),      c.branchRuns.size(),
            c.collideCache.size(),  c.interpolateCache.size(), c.clumpCache.size(),
            c.curlCache.size(),     c.partCache.size()};
}

struct KindsCase {
    const char* what;
    std::string graph;
    DragValues values;
};

// Adds the side inputs that a plain chain text does not link. It works on a parsed copy and
// returns new text; the names must be nodes already in the graph.
std::string withLinks(const std::string& graph, const std::vector<LinkText>& links) {
    auto json = nlohmann::json::parse(graph);
    for (const LinkText& link : links)
        json["connections"].push_back(
            {{"from", link.from}, {"to", link.to}, {"input", link.input}});
    return json.dump();
}

// Chains holding every kind, each grown from scalp -> scatter -> interpolate.
std::vector<KindsCase> kindCases() {
    // Interpolate, these 10, the 15 of the surface chain, then Blend and Merge make the 28 kinds
    // that the test counts at its end. A new kind has to join one of the chains.
    const std::vector<NodeText> shaping = {
        {"length", "Length"},   {"clump", "Clump", {{"count", 6}}},
        {"noise", "Noise"},     {"curl", "Curl", {{"coherence", "clump"}}},
        {"width", "Width"},     {"part", "Part"},
        {"gravity", "Gravity"}, {"flyaway", "Flyaway"},
        {"wind", "Wind"},       {"smooth", "Smooth"}};
    const std::vector<NodeText> surface = {{"collide", "Collide"},
                                           {"selfCollide", "SelfCollide"},
                                           {"static", "Static"},
                                           {"tie", "Tie"},
                                           {"bend", "Bend"},
                                           {"direction", "Direction"},
                                           {"transform", "Transform"},
                                           {"displace", "Displace"},
                                           {"twist", "Twist"},
                                           {"restoreLength", "RestoreLength"},
                                           {"blendNeighbors", "BlendNeighbors"},
                                           {"tangle", "Tangle"},
                                           {"flow", "Flow"},
                                           {"jiggle", "Jiggle"},
                                           {"meshCut", "MeshCut"}};
    // Written out link by link because it forks: interpolate feeds both inputs of the blend, and
    // the merge takes a second scatter with its own noise as input b, which is lowered as a branch
    // run.
    const std::string branches = graphText({{"scalp", "Scalp"},
                                            {"scatter", "Scatter", {{"density", 20.0}}},
                                            {"guides", "Guides"},
                                            {"interpolate", "Interpolate"},
                                            {"noise", "Noise"},
                                            {"smooth", "Smooth"},
                                            {"blend", "Blend"},
                                            {"more", "Scatter", {{"density", 10.0}}},
                                            {"noiseB", "Noise"},
                                            {"merge", "Merge"},
                                            {"output", "Output"}},
                                           {{"scalp", "scatter", "scalp"},
                                            {"scatter", "interpolate"},
                                            {"guides", "interpolate", "guides"},
                                            {"scalp", "interpolate", "scalp"},
                                            {"interpolate", "noise"},
                                            {"interpolate", "smooth"},
                                            {"noise", "blend", "a"},
                                            {"smooth", "blend", "b"},
                                            {"blend", "merge", "a"},
                                            {"scalp", "more", "scalp"},
                                            {"more", "noiseB"},
                                            {"noiseB", "merge", "b"},
                                            {"merge", "output"}},
                                           "output");
    return {{"shaping", chainText(shaping, true), {}},
            {"surface",
             withLinks(chainText(surface, true), {{"guides", "twist", "axes"},
                                                  {"scalp", "collide", "collider"},
                                                  {"scalp", "meshCut", "mesh"},
                                                  {"scatter", "restoreLength", "reference"}}),
             {}},
            {"blend and merge", branches, {{"noiseB", {{"amplitude", 0.3}}}}}};
}

// What a second plan must hand out again: every record, Interpolate's by its members and a
// Merge's sub-run by its mapped values and inputs (both Parts make these two records anew).
std::vector<const void*> identitiesOf(const LookNodeInputs& in) {
    // Bare addresses, which own nothing: they can be compared only while both plans are alive,
    // since a freed record's address may be used again.
    std::vector<const void*> ids;
    for (const auto& record : recordsOf(in))
        ids.push_back(record.get());
    ids[0] = ids[15] = nullptr;
    // With these the list has 20 entries instead of 16, so an Interpolate record present in just
    // one of the plans still shows as a difference.
    if (in.interpolate)
        ids.insert(ids.end(), {in.interpolate->binding.get(), in.interpolate->guides.get(),
                               in.interpolate->rootNormals.get(), in.interpolate->clearance.get()});
    return ids;
}

// Calls itself for the steps of a Merge's input b and ends at steps without a branch run. The
// ASSERTs guard the dereference and the indexing that follow them, but return from the current
// call only.
void expectReused(const LookNodeInputs& first, const LookNodeInputs& second,
                  const std::string& name) {
    EXPECT_EQ(identitiesOf(second), identitiesOf(first)) << name << ": the same objects";
    EXPECT_EQ(second.longest, first.longest) << name;
    ASSERT_EQ(bool(second.branchRun), bool(first.branchRun)) << name;
    if (!first.branchRun)
        return;
    const LookPlan& a = first.branchRun->plan;
    const LookPlan& b = second.branchRun->plan;
    EXPECT_EQ(b.mapped.stamp, a.mapped.stamp) << name << "'s input b: its values read once";
    ASSERT_EQ(b.inputs.size(), a.inputs.size()) << name;
    for (std::size_t i = 0; i < a.inputs.size(); ++i)
        expectReused(a.inputs[i], b.inputs[i], name + "'s input b step " + std::to_string(i));
}

TEST(LowerChainTest, EveryKindLowersAndASecondPlanReusesEveryRecord) {
    std::set<uint32_t> lowered;
    for (const KindsCase& c : kindCases()) {
        EvaluatedGroom groom(c.graph);
        FlowSet flow;
        flow.pins.push_back({StrandRoot{0, 0.3f, 0.3f}, {1.0f, 0.0f, 0.0f}});
        flow.pins.push_back({StrandRoot{1, 0.3f, 0.3f}, {0.0f, 1.0f, 0.0f}});
        groom.session.setFlowData(writeFlowSet(flow));
        // Taken from the evaluation that EvaluatedGroom has already made. Shifting a copy gives
        // the history two scalps of equal point count that differ in x alone.
        std::vector<Vec3f> before = groom.session.lastResult().scalp->points();
        for (Vec3f& p : before)
            p.x -= 0.5f;
        groom.session.setScalpHistory(
            makeScalpHistory(1.0 / 24.0, {groom.session.lastResult().scalp->points(), before}, {}));
        // Evaluates again, now with the flow pins and the scalp history set, before anything is
        // planned from the result.
        groom.evaluate();
        const GraphDocument& doc = groom.doc();
        // Shared by both plans of a case and new for each case. The chain, plan and LoweringInputs
        // are made afresh each time, so whatever the second plan hands out again came through this
        // cache.
        LookInputs cache;
        const auto plan = [&](LookChain& chain, LookPlan& out, std::string& reason) {
            if (!outputChain(doc, chain, reason) ||
                !planChainNodes(doc, chain, c.values, out.nodes, reason))
                return false;
            LoweringInputs inputs;
            inputs.groomScalp = groom.session.lastResult().scalp;
            // A bare pointer to the mesh that groomScalp refers to, so both name the same scalp
            // during the call.
            inputs.runScalp = inputs.groomScalp.get();
            return lowerChain(cache, doc, chain, out, inputs, reason);
        };
        LookChain chain;
        LookPlan first;
        std::string reason;
        ASSERT_TRUE(plan(chain, first, reason)) << c.what << ": " << reason;
        // Read after the first plan, which may bind; the second must leave the count where it is.
        const uint64_t rebinds = cache.rebinds;
        ASSERT_EQ(first.inputs.size(), chain.steps.size()) << c.what;
        for (std::size_t i = 0; i < chain.steps.size(); ++i) {
            const uint32_t kind = chain.steps[i].kind;
            const std::string name = doc.nodeName(chain.steps[i].node);
            lowered.insert(kind);
            const auto records = recordsOf(first.inputs[i]);
            // at() throws for a kind past the table's 28 entries instead of reading beyond it.
            // With -1 no index matches, so all sixteen records must be empty; kind 2 gives 1, so
            // clump alone may be set.
            const int own = recordOfKind.at(kind);
            for (int r = 0; r < 16; ++r)
                EXPECT_EQ(bool(records[std::size_t(r)]), r == own) << name << " record " << r;
            // Checked one way only: a length on a kind outside the list is not reported here.
            if (readsLongestStrand(kind)) {
                EXPECT_GT(first.inputs[i].longest, 0.0f) << name;
            }
        }

        LookChain again;
        LookPlan second;
        ASSERT_TRUE(plan(again, second, reason)) << c.what << ": " << reason;
        EXPECT_EQ(cache.guidesRebuilt, 0u) << c.what;
        EXPECT_EQ(cache.rebinds, rebinds) << c.what;
        ASSERT_EQ(second.inputs.size(), first.inputs.size()) << c.what;
        for (std::size_t i = 0; i < chain.steps.size(); ++i)
            expectReused(first.inputs[i], second.inputs[i], doc.nodeName(chain.steps[i].node));

        GravityChain other(true);
        LoweringInputs plain;
        // Without this the zeros expected after the clearing would also hold for a cache that was
        // never filled.
        EXPECT_NE(builderEntries(cache), std::vector<std::size_t>(14, 0)) << c.what;
        ASSERT_TRUE(lowerChain(cache, other.g.doc, other.chain, other.plan, plain, reason));
        EXPECT_EQ(builderEntries(cache), std::vector<std::size_t>(14, 0))
            << c.what << ": another graph document clears every map";
        EXPECT_EQ(cache.longestCache.size(), 1u) << c.what << ": the gravity's alone";
    }
    // Only steps of the output chains were collected, not those inside a Merge's branch run, so
    // each kind must appear in a main chain.
    std::set<uint32_t> every;
    for (uint32_t k = 0; k < 28; ++k)
        every.insert(k);
    EXPECT_EQ(lowered, every);
}

} // namespace
} // namespace velloran::gpu
