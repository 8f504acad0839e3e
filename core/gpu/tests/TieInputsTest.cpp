/*
 * Lowers a Tie node to its GPU inputs through buildTieInputs() and checks the scalp box and
 * distance table, each strand's start triangle, the shown strands and the origin of the tail
 * values. TieChain builds a line of nodes, caches strands on the first and lowers the last step.
 * TailChain adds results for the nodes between, so that the search for the tail's writer has
 * something to walk through. Both keep one LookInputs cache across calls, and the later tests
 * compare pointers to see what is reused, rebuilt or left alone after a refusal.
 */
#include "gpu/TieInputs.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/LookChain.h"
#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/plannerQueries.h"
#include "gpuFixtures.h"
#include "graph/Operator.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/sharedDistanceField.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran::gpu {
namespace {

using gputest::rootedOn;
using gputest::TestGraph;

// Root on triangle 0, on triangle 1, on none (its point 0 above triangle 0), out of range.
const std::vector<StrandRoot> roots = {{0, 0.2f, 0.3f}, {1, 0.5f, 0.1f}, {-1, 0, 0}, {7, 0, 0}};

// start (cached strands) -> the nodes in a line, each a step; the last is the Tie lowered.
struct TieChain {
    // Owns everything that a lowering reads. Only the start node gets strands here; a chain with
    // several steps must have results cached on its intermediate nodes before lower() is called.
    TestGraph g;
    std::vector<uint32_t> nodes;
    std::vector<LookStep> steps;
    LookInputs cache;

    TieChain(const std::vector<std::pair<std::string, LookKind>>& line,
             std::shared_ptr<const StrandSet> strands) {
        uint32_t last = g.add("start", "Scatter");
        g.cache(last, std::move(strands));
        for (const auto& [type, kind] : line) {
            // The suffix is the node's position in the line, as in Tie0, Noise1, Tie2. The refusal
            // messages quote these names, so changing the scheme breaks the expected texts.
            const std::string name = type + std::to_string(nodes.size());
            const uint32_t node = g.add(name, type);
            g.link(last, node);
            nodes.push_back(node);
            steps.push_back(LookStep{kindNumber(kind), node});
            last = node;
        }
        g.output(last);
    }

    explicit TieChain(std::shared_ptr<const StrandSet> strands)
        : TieChain({{"Tie", LookKind::Tie}}, std::move(strands)) {}

    uint32_t tie() const { return nodes.back(); }

    void set(uint32_t node, const std::string& param, ParamValue value) {
        g.doc.graph.nodeOperator(node).params().set(param, std::move(value));
    }

    bool lower(const std::shared_ptr<const ScalpMesh>& groomScalp, LookNodeInputs& inputs,
               std::string& reason, const ScalpMesh* runScalp = nullptr) {
        // The last step is the one lowered; earlier steps matter as possible sources of its tail.
        // A null run scalp is accepted, while a given one must be the very object that groomScalp
        // holds.
        return buildTieInputs(cache, g.doc, steps, steps.size() - 1, runScalp, groomScalp, inputs,
                              reason);
    }
};

// A copy sharing every array, with its own "tail" point channel.
std::shared_ptr<StrandSet> withTail(const StrandSet& strands, std::vector<float> values) {
    auto copy = std::make_shared<StrandSet>(strands);
    // The assignment replaces the whole vector, so the channel can be made shorter than the point
    // count, as one test does. The new array also gives the copy a channel address of its own.
    copy->addPointChannel("tail", 0.0f) = std::move(values);
    return copy;
}

int32_t closestTriangle(const ScalpMesh& scalp, const Vec3f& p) {
    // The infinite limit means a point far off the mesh still finds a triangle.
    return scalp.closestPoint(p, std::numeric_limits<float>::infinity()).location.face;
}

TEST(TieInputsTest, ScalpBoxStartTrianglesAndShownStrands) {
    const auto plane = brushtest::flatPlane();
    const auto base = rootedOn(*plane, roots, 4);
    // Strand 1's tail starts at point 2; strand 0's never reaches 0.5.
    std::vector<float> tail(base->pointCount(), 0.0f);
    tail[1] = 0.4f;
    // Points are numbered through all strands, four to each, so 4 + 2 is point 2 of strand 1. Its
    // value of exactly 0.5 counts as the tail start, while strand 0's 0.4 does not.
    tail[4 + 2] = 0.5f;
    tail[4 + 3] = 1.0f;
    auto strands = withTail(*base, tail);
    // Strand 1 lies far off triangle 1 from its tail start, above triangle 0.
    strands->points.mutate(strands->arrayMutex)[4 + 2] = {0.9f, 0.2f, -0.9f};
    // One value per strand: 0.2 hides strand 1, while 0.5 is enough to keep strand 2, which gives
    // the list 0, 2, 3 checked at the end.
    strands->addStrandChannel("_preview", 1.0f) = {1.0f, 0.2f, 0.5f, 2.0f};
    TieChain c(strands);

    LookNodeInputs inputs;
    std::string reason;
    ASSERT_TRUE(c.lower(plane, inputs, reason, plane.get())) << reason;
    ASSERT_TRUE(inputs.tie);
    const TieInputs& in = *inputs.tie;
    EXPECT_TRUE(in.hasScalp);
    EXPECT_EQ(in.center, (Vec3f{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(in.extent, 2.0f);
    EXPECT_EQ(in.cell, 0.005f);
    EXPECT_EQ(in.band, 0.25f);
    EXPECT_FLOAT_EQ(in.reach, 0.25f * 1.001f + 0.000001f);
    // This compares pointers: the Tie must hand out the shared field's own table for this cell and
    // reach, not an equal copy.
    EXPECT_EQ(in.scalpField,
              meshDistanceField(plane, in.cell, in.reach, DistanceFieldOptions{0.0f, 4})
                  ->bandCells(in.cell, in.reach));
    // No earlier step wrote the tail, so the source is -1 and the values come from the cached
    // strands.
    EXPECT_EQ(in.tailSource, -1);
    EXPECT_EQ(in.tailValues.get(), strands->pointChannel("tail")) << "the strands' own channel";

    const Vec3f* points = strands->points.get().data();
    // Strand 0 keeps its root triangle because its tail never starts. Strand 1 uses the triangle
    // nearest its tail start. Strands 2 and 3 have no usable root triangle (-1 and 7), so the one
    // nearest their first point, 8 and 12, is taken.
    const std::vector<int32_t> expected = {0, closestTriangle(*plane, points[4 + 2]),
                                           closestTriangle(*plane, points[8]),
                                           closestTriangle(*plane, points[12])};
    // Strand 1 is rooted on triangle 1, so a 0 here proves that the tail start, not the root,
    // decided.
    EXPECT_EQ(expected[1], 0) << "the fixture's tail start lies over triangle 0";
    EXPECT_EQ(*in.startTriangles, expected);
    EXPECT_EQ(*in.strands, (std::vector<int32_t>{0, 2, 3}));
}

TEST(TieInputsTest, TailChannelsThatCannotBeRead) {
    const auto plane = brushtest::flatPlane();
    const auto base = rootedOn(*plane, roots, 3);
    struct Case {
        const char* what;
        std::string channel;
        std::shared_ptr<const StrandSet> strands;
    };
    std::vector<float> ones(base->pointCount(), 1.0f);
    // Four strands of three points make 12, so this channel has 11 values and cannot cover the
    // last point.
    std::vector<float> shorter(base->pointCount() - 1, 1.0f);
    const std::vector<Case> cases = {{"no such channel", "tail", base},
                                     {"one value short", "tail", withTail(*base, shorter)},
                                     {"no tail channel named", "", withTail(*base, ones)}};
    for (const Case& c : cases) {
        TieChain chain(c.strands);
        // The third case has a full tail channel on its strands but names none, so it is the empty
        // parameter that turns the tail off.
        chain.set(chain.tie(), "tailChannel", c.channel);
        LookNodeInputs inputs;
        std::string reason;
        // An unreadable channel is no refusal: lowering succeeds and simply leaves the tail values
        // out.
        ASSERT_TRUE(chain.lower(plane, inputs, reason)) << c.what << ": " << reason;
        EXPECT_FALSE(inputs.tie->tailValues) << c.what;
        EXPECT_EQ(inputs.tie->tailSource, -1) << c.what;
        // Without tail values every strand starts at its root.
        EXPECT_EQ((*inputs.tie->startTriangles)[1], 1) << c.what;
    }
}

TEST(TieInputsTest, WithoutScalpTrianglesNothingLiesOnTheScalp) {
    const auto plane = brushtest::flatPlane();
    const auto empty = std::make_shared<const ScalpMesh>();
    // A missing mesh and a mesh without triangles must behave alike.
    for (const auto& groom : {std::shared_ptr<const ScalpMesh>{}, empty}) {
        TieChain c(rootedOn(*plane, roots, 3));
        LookNodeInputs inputs;
        std::string reason;
        ASSERT_TRUE(c.lower(groom, inputs, reason)) << reason;
        EXPECT_FALSE(inputs.tie->hasScalp);
        EXPECT_FALSE(inputs.tie->scalpField);
        EXPECT_EQ(inputs.tie->extent, 0.0f);
        // Even the strands rooted on triangles 0 and 1 get -1, since there is no triangle to refer
        // to.
        EXPECT_EQ(*inputs.tie->startTriangles, std::vector<int32_t>(roots.size(), -1));
        // Without a _preview channel no strand is hidden.
        EXPECT_EQ(*inputs.tie->strands, (std::vector<int32_t>{0, 1, 2, 3}));
    }
}

TEST(TieInputsTest, ASeamedScalpHandsOutWeldedRings) {
    // The plane's two triangles with vertices of their own along the shared diagonal.
    const std::vector<Vec3f> points = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1},
                                       {-1, 0, -1}, {1, 0, 1},  {-1, 0, 1}};
    // Vertices 0 and 3 coincide, as do 2 and 4, but each triangle uses its own copies. Taken by
    // index alone, the triangles share no vertex.
    const auto seamed = std::make_shared<const ScalpMesh>(
        points, std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {3, 5, 4}});
    TieChain c(rootedOn(*seamed, {{0, 0.2f, 0.2f}}, 3));
    LookNodeInputs inputs;
    std::string reason;
    ASSERT_TRUE(c.lower(seamed, inputs, reason)) << reason;
    const TieInputs& in = *inputs.tie;
    const auto raw = meshDistanceField(seamed, in.cell, in.reach, DistanceFieldOptions{0.0f, 4})
                         ->bandCells(in.cell, in.reach);
    ASSERT_TRUE(raw);
    // The Tie must hand out a different table from the field's own, because that one is built from
    // the unwelded vertices.
    ASSERT_NE(in.scalpField, raw);
    const std::vector<uint32_t>& table = *in.scalpField;
    // Entries 17 and 18 of the table give the positions where the ring offsets and the ring
    // triangles begin. The ring of vertex v runs from offsets[v] up to, but not including,
    // offsets[v + 1].
    const uint32_t* offsets = table.data() + table[17];
    const uint32_t* rings = table.data() + table[18];
    // These four are the ends of the diagonal. Vertices 1 and 5 lie on one triangle each, so they
    // are left out.
    for (const uint32_t v : {0u, 2u, 3u, 4u})
        EXPECT_EQ(std::vector<uint32_t>(rings + offsets[v], rings + offsets[v + 1]),
                  (std::vector<uint32_t>{0, 1}))
            << "vertex " << v << " rings both triangles across the seam";
}

TEST(TieInputsTest, Refusals) {
    const auto plane = brushtest::flatPlane();
    LookNodeInputs inputs;
    std::string reason;

    TieChain unevaluated(nullptr);
    EXPECT_FALSE(unevaluated.lower(plane, inputs, reason));
    EXPECT_EQ(reason, "not evaluated");

    TieChain c(rootedOn(*plane, roots, 3));
    // A successful result is kept first, so the end of the test can tell whether the refusals in
    // between disturbed the cached entry.
    LookNodeInputs kept;
    ASSERT_TRUE(c.lower(plane, kept, reason)) << reason;
    // The twin has the same geometry but is another object; the refusal shows that the scalps are
    // matched by identity, not by content.
    const auto twin = std::make_shared<const ScalpMesh>(*plane);
    EXPECT_FALSE(c.lower(plane, inputs, reason, twin.get()));
    EXPECT_EQ(reason, "Tie0: the groom's scalp is not at hand");
    EXPECT_FALSE(c.lower(nullptr, inputs, reason, plane.get()));
    EXPECT_EQ(reason, "Tie0: the groom's scalp is not at hand");

    std::vector<Vec3f> lifted = plane->points();
    for (Vec3f& point : lifted)
        point.y += 0.01f;
    auto moved = std::make_shared<ScalpMesh>(plane->withPoints(lifted));
    // The rest pose stays at the original height while the points sit 0.01 higher, and that
    // difference is enough to refuse.
    moved->setRestPoints(plane->points());
    EXPECT_FALSE(c.lower(moved, inputs, reason));
    EXPECT_EQ(reason, "Tie0: its scalp is deformed away from its rest pose (the CPU's)");

    // All points at one spot: no cell to lay a field with.
    const auto point =
        std::make_shared<const ScalpMesh>(std::vector<Vec3f>(3, Vec3f{0.5f, 0.5f, 0.5f}),
                                          std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    EXPECT_FALSE(c.lower(point, inputs, reason));
    EXPECT_EQ(reason,
              "Tie0: its scalp has no field the GPU can read (too big for its grid: the CPU's)");
    EXPECT_FALSE(inputs.tie) << "no refusal hands out inputs";
    ASSERT_TRUE(c.lower(plane, inputs, reason)) << reason;
    // Equal pointers mean the cached entry was returned again, not rebuilt with the same content.
    EXPECT_EQ(inputs.tie, kept.tie) << "the refusals left the entry as it was";
}

// start -> Tie0 -> <between> -> Tie2, each Tie writing "tail"; the strands every node holds
// given per node.
struct TailChain {
    // The order of these members matters: the strands are rooted on the plane, and the chain is
    // built from the strands.
    std::shared_ptr<const ScalpMesh> plane = brushtest::flatPlane();
    std::shared_ptr<StrandSet> start = rootedOn(*plane, roots, 3);
    TieChain c;

    explicit TailChain(LookKind between = LookKind::Noise)
        : c({{"Tie", LookKind::Tie},
             {between == LookKind::Tie ? "Tie" : "Noise", between},
             {"Tie", LookKind::Tie}},
            start) {}

    // The first Tie writes the channel; the node between shares it or writes its own.
    void evaluate(bool betweenWrites) {
        // The results differ in which channel array they hold. A node that writes gets an array of
        // its own; one that does not shares the first Tie's, and by this the lowering can tell who
        // wrote the tail. The last Tie gets no result, as only its input is needed.
        const auto first = withTail(*start, std::vector<float>(start->pointCount(), 0.5f));
        c.g.cache(c.nodes[0], first);
        c.g.cache(c.nodes[1], betweenWrites
                                  ? withTail(*first, std::vector<float>(start->pointCount(), 1.0f))
                                  : std::make_shared<StrandSet>(*first));
    }
};

TEST(TieInputsTest, TailSourceWalk) {
    struct Case {
        const char* what;
        LookKind between;
        bool betweenWrites;
        // An index into the steps: 0 is the first Tie and 1 the node between. The value -2 exists
        // only in this table and selects the refusal branch below.
        int64_t tailSource; // -2: refused
        std::string reason;
    };
    // The middle case fails because the last writer is a Noise step. When a Tie stands there
    // instead, it becomes the source itself.
    const std::vector<Case> cases = {
        {"a Noise in between keeps the first Tie's tail", LookKind::Noise, false, 0, ""},
        {"a Noise writing the channel in between", LookKind::Noise, true, -2,
         "Tie2 reads the 'tail' channel Noise1 before it writes (the CPU's)"},
        {"a second Tie continuing the tail", LookKind::Tie, true, 1, ""},
    };
    for (const Case& k : cases) {
        TailChain t(k.between);
        t.evaluate(k.betweenWrites);
        LookNodeInputs inputs;
        std::string reason;
        const bool lowered = t.c.lower(t.plane, inputs, reason);
        if (k.tailSource == -2) {
            EXPECT_FALSE(lowered) << k.what;
            EXPECT_EQ(reason, k.reason) << k.what;
            continue;
        }
        ASSERT_TRUE(lowered) << k.what << ": " << reason;
        EXPECT_EQ(inputs.tie->tailSource, k.tailSource) << k.what;
        // The values come from the node directly before the last Tie, even when an earlier step is
        // named as the source.
        EXPECT_EQ(inputs.tie->tailValues.get(),
                  cachedStrands(t.c.g.doc, t.c.nodes[1])->pointChannel("tail"))
            << k.what << ": the incoming channel is uploaded besides";
    }

    TailChain t;
    t.evaluate(false);
    t.c.set(t.c.tie(), "tailChannel", std::string());
    // Removing the first Tie's result makes any walk back through the steps fail, so the success
    // that follows shows that no walk took place.
    GraphNode& first = t.c.g.doc.graph.node(t.c.nodes[0]);
    first.cachedOutputs.clear();
    first.hasResult = false;
    LookNodeInputs inputs;
    std::string reason;
    ASSERT_TRUE(t.c.lower(t.plane, inputs, reason)) << "no walk without a tail channel";
    EXPECT_EQ(inputs.tie->tailSource, -1);

    // Naming the channel again brings the walk back, and it now stops at the step whose result was
    // cleared.
    t.c.set(t.c.tie(), "tailChannel", std::string("tail"));
    EXPECT_FALSE(t.c.lower(t.plane, inputs, reason));
    EXPECT_EQ(reason, "not evaluated") << "a step of the walk without its result";
}

TEST(TieInputsTest, ATailWrittenOutsideTheRunAfterItsTie) {
    // start -> Tie0 -> other (not a step) -> Tie1: other writes the channel anew.
    const auto plane = brushtest::flatPlane();
    const auto start = rootedOn(*plane, roots, 3);
    TieChain c({{"Tie", LookKind::Tie}}, start);
    const uint32_t other = c.g.add("other", "Noise");
    const uint32_t second = c.g.add("second", "Tie");
    c.g.link(c.nodes[0], other);
    c.g.link(other, second);
    // The second Tie joins the steps but not the nodes list, so lower() works on it while tie()
    // would still return Tie0. The node called other is in the graph only.
    c.steps.push_back(LookStep{kindNumber(LookKind::Tie), second});
    const auto first = withTail(*start, std::vector<float>(start->pointCount(), 0.5f));
    c.g.cache(c.nodes[0], first);
    // The new array differs from the one Tie0 wrote, which reveals a writer between the two steps.
    // Tie0's tail would be stale here, so the lowering refuses.
    c.g.cache(other, withTail(*first, std::vector<float>(start->pointCount(), 1.0f)));
    LookNodeInputs inputs;
    std::string reason;
    EXPECT_FALSE(c.lower(plane, inputs, reason));
    EXPECT_EQ(reason, "second reads a 'tail' channel a node after Tie0 writes (the CPU's)");
}

TEST(TieInputsTest, ReusedByIdentityAndRebuiltOnARealChange) {
    TailChain t(LookKind::Tie);
    t.evaluate(true);
    LookNodeInputs first;
    std::string reason;
    ASSERT_TRUE(t.c.lower(t.plane, first, reason)) << reason;
    ASSERT_EQ(first.tie->tailSource, 1);

    LookNodeInputs second;
    ASSERT_TRUE(t.c.lower(t.plane, second, reason)) << reason;
    // Nothing changed between the calls, so the same object must come back, not an equal one.
    EXPECT_EQ(second.tie, first.tie) << "the record with its tail source is kept too";

    // The strands have no point channel of this name, so the tail values and the source both
    // vanish. The scalp table does not depend on the channel and must survive.
    t.c.set(t.c.tie(), "tailChannel", std::string("strand"));
    LookNodeInputs renamed;
    ASSERT_TRUE(t.c.lower(t.plane, renamed, reason)) << reason;
    EXPECT_NE(renamed.tie, first.tie) << "another tail channel";
    EXPECT_EQ(renamed.tie->tailSource, -1);
    EXPECT_FALSE(renamed.tie->tailValues);
    EXPECT_EQ(renamed.tie->scalpField, first.tie->scalpField) << "the table is kept per scalp";

    t.c.set(t.c.tie(), "tailChannel", std::string("tail"));
    // This caches new strand sets with the same values as before. The start triangles are rebuilt
    // all the same, so replaced strands are recognised by identity.
    t.evaluate(true);
    LookNodeInputs moved;
    ASSERT_TRUE(t.c.lower(t.plane, moved, reason)) << reason;
    EXPECT_NE(moved.tie->startTriangles, first.tie->startTriangles) << "new strands";
    EXPECT_EQ(moved.tie->scalpField, first.tie->scalpField);
}

} // namespace
} // namespace velloran::gpu
