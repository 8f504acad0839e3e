/*
 * Checks how the inputs of planned nodes are validated against the loaded strands and packed into
 * the buffers of their node. A test builds a short plan, attaches inputs and runs it through
 * Prepared, whose engine already holds three strands of three points; the sizes used here follow
 * from those 3 strands and 9 points. Refused inputs are told apart by the text thrown, accepted
 * ones by the bytes in the node's buffers and the positions noted in `nodeUploads`. Several tests
 * clear the records and prepare again to see what is sent a second time, which depends on the same
 * shared arrays being handed in.
 */
#include "RecordingEngine.h"
#include "planFixtures.h"

#include "gpu/ClumpInputs.h"
#include "gpu/CollideInputs.h"
#include "gpu/CurlInputs.h"
#include "gpu/FlowInputs.h"
#include "gpu/HairGridInputs.h"
#include "gpu/JiggleInputs.h"
#include "gpu/LookSlots.h"
#include "gpu/MeshCutInputs.h"
#include "gpu/PartInputs.h"
#include "gpu/PartnerInputs.h"
#include "gpu/RootInputs.h"
#include "gpu/TieInputs.h"
#include "operators/BlendNeighborsSearch.h"
#include "simulation/HairGridGpuInputs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>

namespace velloran::gpu {
namespace {

using test::chainOf;
using test::RecordingEngine;
using test::shared;
using test::thrownBy;
using test::uploaded;

// Reads a buffer's bytes as values of T by copying, which needs no alignment. Bytes left over
// after the last whole value are dropped, so tests that care about the size check it apart.
template <class T>
std::vector<T> contentOf(const std::vector<uint8_t>& bytes) {
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), sizeof(T) * values.size());
    return values;
}

// Three strands of three points.
struct Prepared {
    // The strands are uploaded on construction because preparing inputs measures them against what
    // is loaded.
    RecordingEngine engine;
    Prepared() { engine.uploadStrands(test::uniformStrands(3, 3), nullptr, nullptr); }
    // Gives the text of what was thrown, or "nothing thrown" when the plan was accepted, so one
    // string comparison covers both outcomes.
    std::string prepare(const LookPlan& plan) {
        return thrownBy([&] { engine.prepareInputs(plan); });
    }
};

// A plan of one node. `fill` gets the node and its inputs together, as the plan keeps them in two
// lists with matching indices.
LookPlan oneNode(LookKind kind, const std::function<void(LookNode&, LookNodeInputs&)>& fill) {
    LookPlan plan = chainOf({kind});
    fill(plan.nodes[0], plan.inputs[0]);
    return plan;
}

// Inputs that pass for three strands, all belonging to centre 0: one centre index a strand, one
// normal and four variation values a centre. It has chosen centres and no curves. The cases below
// spoil one field of it at a time.
ClumpInputs clumpOf(uint64_t centres) {
    ClumpInputs c;
    c.centerCount = centres;
    c.centerOfStrand = shared(std::vector<uint32_t>(3, 0));
    c.centerNormals = shared(std::vector<Vec3f>(centres, Vec3f{0.0f, 1.0f, 0.0f}));
    c.variation = shared(std::vector<float>(4 * centres, 0.5f));
    c.chosenCenters = shared(std::vector<uint32_t>(centres, 1));
    return c;
}

// `segments` holds pairs of first point and strand: {0, 0, 3, 1} is the segment from point 0 on
// strand 0 and the one from point 3 on strand 1. `blocks` and `active` are taken as given, so that
// a case can pass impossible sizes.
std::shared_ptr<const HairGridInputs> gridOf(std::array<int64_t, 3> blocks, uint64_t active,
                                             std::vector<int32_t> segments = {0, 0, 3, 1}) {
    HairGridLayout layout;
    layout.segments = std::move(segments);
    layout.blockDims = blocks;
    layout.blockCount = active;
    HairGridInputs inputs;
    inputs.layout = shared(layout);
    return shared(inputs);
}

// One start triangle a strand, with -1 for strand 1, and the list of the two strands that have
// one.
TieInputs tieOf() {
    TieInputs t;
    t.startTriangles = shared(std::vector<int32_t>{4, -1, 6});
    t.strands = shared(std::vector<int32_t>{0, 2});
    return t;
}

// `message` is compared as a whole with what Prepared returns, so an accepted plan carries
// "nothing thrown" here.
struct CheckCase {
    const char* name;
    LookPlan plan;
    std::string message;
};

// One entry for each way to refuse or accept a node's inputs. Most wrong inputs are one element
// short or lack one array, so that a single check is what decides.
std::vector<CheckCase> checkCases() {
    using N = LookNode;
    using I = LookNodeInputs;
    const std::string none = "nothing thrown";
    std::vector<CheckCase> cases;
    const auto add = [&](const char* name, LookKind kind, const std::function<void(N&, I&)>& fill,
                         std::string message) {
        cases.push_back({name, oneNode(kind, fill), std::move(message)});
    };
    // Inputs that are absent altogether get the same message as inputs made for other strands.
    add(
        "Clump without inputs", LookKind::Clump, [](N&, I&) {},
        "GPU preview: Clump's centers are for other strands");
    add(
        "Clump normals short", LookKind::Clump,
        [](N&, I& in) {
            // One normal for two centres.
            ClumpInputs c = clumpOf(2);
            c.centerNormals = shared(std::vector<Vec3f>(1));
            in.clump = shared(c);
        },
        "GPU preview: Clump's centers' normals missing");
    add(
        "Clump variation short", LookKind::Clump,
        [](N&, I& in) {
            // Two centres need 4 x 2 = 8 values.
            ClumpInputs c = clumpOf(2);
            c.variation = shared(std::vector<float>(7));
            in.clump = shared(c);
        },
        "GPU preview: Clump's variation missing");
    add(
        "Clump curves short", LookKind::Clump,
        [](N&, I& in) {
            // A centre's curve has 32 points, so two centres need 64.
            ClumpInputs c = clumpOf(2);
            c.centerCurves = shared(std::vector<Vec3f>(63));
            in.clump = shared(c);
        },
        "GPU preview: Clump's centers do not match its curves");
    add(
        "Clump without chosen centres", LookKind::Clump,
        [](N&, I& in) {
            // Without curves the chosen centres are required, since the centres' shapes must come
            // from one or the other.
            ClumpInputs c = clumpOf(2);
            c.chosenCenters = nullptr;
            in.clump = shared(c);
        },
        "GPU preview: Clump's centers chosen missing");
    // The counterpart of the case above: chosen centres alone are enough, without any curves.
    add(
        "Clump chosen centres", LookKind::Clump, [](N&, I& in) { in.clump = shared(clumpOf(2)); },
        none);
    // The third flag turns clumps on for Curl. With it off, as in the next case, missing inputs
    // are accepted.
    add(
        "Curl with clumps but no inputs", LookKind::Curl, [](N& n, I&) { n.flags[2] = 1; },
        "GPU preview: Curl's clumps are for other strands");
    add(
        "Curl without clumps", LookKind::Curl, [](N&, I&) {}, none);
    add(
        "Part sides short", LookKind::Part,
        [](N&, I& in) {
            // Sides are given per point, so 8 is one short of 9.
            PartInputs p;
            p.sides = shared(std::vector<float>(8));
            in.part = shared(p);
        },
        "GPU preview: Part's sides are for other strands");
    add(
        "Collide with an empty field", LookKind::Collide,
        [](N&, I& in) {
            // A list holding an empty field is refused, whereas an empty list of fields is
            // accepted, as CollideFieldsGoBackToBack shows.
            CollideInputs c;
            c.fields = {shared(std::vector<uint32_t>{})};
            in.collide = shared(c);
        },
        "GPU preview: Collide's fields missing");
    add(
        "SelfCollide without a layout", LookKind::SelfCollide,
        [](N&, I& in) { in.hairGrid = shared(HairGridInputs{}); },
        "GPU preview: the hair grid's layout missing");
    add(
        "Static segment of strand n", LookKind::Static,
        [](N&, I& in) {
            // Strands are numbered 0 to 2, so strand 3 is the first index out of range.
            in.hairGrid = gridOf({1, 1, 1}, 1, {0, 3});
        },
        "GPU preview: the hair grid's strands are other strands");
    add(
        "Static segment from the last point", LookKind::Static,
        [](N&, I& in) {
            // Point 8 is the last of the nine, so a segment starting there has no end point.
            in.hairGrid = gridOf({1, 1, 1}, 1, {8, 2});
        },
        "GPU preview: the hair grid's strands are other strands");
    add(
        "Static grid too large", LookKind::Static,
        [](N&, I& in) {
            // 64 million blocks, refused although just one of them is active.
            in.hairGrid = gridOf({400, 400, 400}, 1);
        },
        "GPU preview: the hair grid is too large for the GPU");
    add(
        "SelfCollide active blocks too large", LookKind::SelfCollide,
        [](N&, I& in) {
            // A smaller box of 18 million blocks, but with 100000 of them active.
            in.hairGrid = gridOf({300, 300, 200}, 100000);
        },
        "GPU preview: the hair grid is too large for the GPU");
    add(
        "Tie without inputs", LookKind::Tie, [](N&, I&) {},
        "GPU preview: Tie's inputs are for other strands");
    add(
        "Tie channel short", LookKind::Tie,
        [](N&, I& in) {
            // The channel has one value a point, 9 in all.
            TieInputs t = tieOf();
            t.tailValues = shared(std::vector<float>(8));
            in.tie = shared(t);
        },
        "GPU preview: Tie's channel is for other strands");
    add(
        "Tie channel from itself", LookKind::Tie,
        [](N&, I& in) {
            // The node is number 0 itself. A channel may be continued from an earlier Tie, not
            // from the node that asks for it.
            TieInputs t = tieOf();
            t.tailSource = 0;
            in.tie = shared(t);
        },
        "GPU preview: Tie's channel from a node that is no Tie before it");
    add(
        "Bend frames short", LookKind::Bend,
        [](N&, I& in) {
            RootInputs r;
            r.frames = shared(std::vector<float>(16));
            in.root = shared(r);
        },
        "GPU preview: a shaper's roots are for other strands");
    add(
        "Twist without axes", LookKind::Twist,
        [](N&, I& in) {
            // The strands' axis data has its full size of 4 words a strand, but there are neither
            // axes nor clump members to make them from.
            TwistInputs t;
            t.strandAxes = shared(std::vector<uint32_t>(12));
            in.twist = shared(t);
        },
        "GPU preview: Twist's axes are for other strands");
    add(
        "RestoreLength lengths short", LookKind::RestoreLength,
        [](N&, I& in) {
            // Rest lengths are per point, so 8 is one short; the first segments have their full
            // size.
            RestoreInputs r;
            r.restLengths = shared(std::vector<float>(8));
            r.firstSegments = shared(std::vector<float>(12));
            in.restore = shared(r);
        },
        "GPU preview: RestoreLength's reference is for other strands");
    // With this flag value the node works without a reference, so missing inputs pass.
    add(
        "RestoreLength in even mode", LookKind::RestoreLength, [](N& n, I&) { n.flags[0] = 2; },
        none);
    add(
        "BlendNeighbors last offset off", LookKind::BlendNeighbors,
        [](N&, I& in) {
            // The closing offset says 2 neighbours while the lists hold one, so reading by offsets
            // would run past their end.
            BlendNeighborsState b;
            b.offsets = {0, 1, 1, 2};
            b.neighbours = {1};
            b.weights = {1.0f};
            b.rootNormals.resize(3);
            in.blendNeighbors = shared(b);
        },
        "GPU preview: BlendNeighbors' neighbours are for other strands");
    add(
        "Tangle pairs short", LookKind::Tangle,
        [](N&, I& in) {
            TangleInputs t;
            t.pairs = shared(std::vector<uint32_t>(8));
            in.tangle = shared(t);
        },
        "GPU preview: Tangle's partners are for other strands");
    add(
        "Flow without influences", LookKind::Flow,
        [](N&, I& in) {
            // The roots are there; the absent influences are what gets refused.
            FlowInputs f;
            f.roots = shared(std::vector<uint32_t>(36));
            in.flow = shared(f);
        },
        "GPU preview: Flow's field is for other strands");
    add(
        "Jiggle lags short", LookKind::Jiggle,
        [](N&, I& in) {
            JiggleInputs j;
            j.strandLags = shared(std::vector<float>(8));
            j.triangleLags = shared(std::vector<float>(12));
            in.jiggle = shared(j);
        },
        "GPU preview: Jiggle's lags are for other strands");
    add(
        "MeshCut without inputs", LookKind::MeshCut, [](N&, I&) {},
        "GPU preview: MeshCut's mesh missing");
    // Inputs must exist, but they may be empty: this passes where the null inputs of the case
    // before do not.
    add(
        "MeshCut without a tree", LookKind::MeshCut,
        [](N&, I& in) { in.meshCut = shared(MeshCutInputs{}); }, none);
    return cases;
}

TEST(ValidateInputs, EachKindChecksItsInputsAgainstTheStrands) {
    // A new engine for each case, so that nothing prepared for one can influence the next.
    for (const CheckCase& c : checkCases()) {
        Prepared p;
        EXPECT_EQ(p.prepare(c.plan), c.message) << c.name;
    }
}

// Counts of 1, 0 and even -2 blocks end up as 6 on their axis. Larger counts get room beyond what
// they ask for: 10 becomes 19, 4 becomes 10 and 2 becomes 7. For the two small grids the reserved
// active blocks are all 6 x 6 x 6 = 216.
TEST(ValidateInputs, AOneBlockGridReservesSixBlocksPerAxis) {
    struct Case {
        std::array<int64_t, 3> blocks;
        uint64_t active;
        std::array<uint32_t, 4> expected; // x, y, z, active
    };
    const Case cases[] = {
        {{1, 1, 1}, 3, {6, 6, 6, 216}},
        {{0, 1, -2}, 0, {6, 6, 6, 216}},
        {{10, 4, 2}, 20, {19, 10, 7, 296}},
    };
    for (const Case& c : cases) {
        Prepared p;
        LookPlan plan = chainOf({LookKind::Static});
        plan.inputs[0].hairGrid = gridOf(c.blocks, c.active);
        ASSERT_EQ(p.prepare(plan), "nothing thrown");
        const NodeUploads& up = p.engine.nodeUploads[0];
        EXPECT_EQ((std::array<uint32_t, 4>{up.gridX, up.gridY, up.gridZ, up.gridActive}),
                  c.expected)
            << c.blocks[0];
        // -1 says that the grid came without scalp tables.
        EXPECT_EQ(up.gridSplit, -1);
    }
}

// The two scalp tables share one buffer, the band cells first and the floor words behind them.
TEST(ValidateInputs, TheHairGridSendsItsSegmentsAndScalpTables) {
    Prepared p;
    HairGridLayout layout;
    layout.segments = {0, 0, 4, 1};
    layout.floorBandCells = shared(std::vector<uint32_t>{7, 8, 9});
    HairGridInputs inputs;
    inputs.layout = shared(layout);
    inputs.floor = shared(std::vector<uint32_t>{5, 6});
    LookPlan plan = chainOf({LookKind::SelfCollide});
    plan.inputs[0].hairGrid = shared(inputs);
    ASSERT_EQ(p.prepare(plan), "nothing thrown");
    EXPECT_EQ(contentOf<int32_t>(p.engine.buffers[slot::nodeBuffer(0, 0)]),
              (std::vector<int32_t>{0, 0, 4, 1}));
    EXPECT_EQ(contentOf<uint32_t>(p.engine.buffers[slot::nodeBuffer(0, 4)]),
              (std::vector<uint32_t>{7, 8, 9, 5, 6}));
    // The floor words start at word 3, after the three band cells.
    EXPECT_EQ(p.engine.nodeUploads[0].gridSplit, 3);
    // The plan still points at the same arrays, so preparing it again must upload nothing.
    p.engine.clearRecords();
    ASSERT_EQ(p.prepare(plan), "nothing thrown");
    EXPECT_TRUE(p.engine.uploads.empty());
}

// The fields are joined into one buffer without gaps. With no field at all the buffer still gets a
// single zero word.
TEST(ValidateInputs, CollideFieldsGoBackToBack) {
    Prepared p;
    const auto first = shared(std::vector<uint32_t>{1, 2, 3});
    const auto second = shared(std::vector<uint32_t>{4, 5});
    const std::vector<
        std::pair<std::vector<std::shared_ptr<const std::vector<uint32_t>>>, std::vector<uint32_t>>>
        cases = {{{}, {0}}, {{first}, {1, 2, 3}}, {{first, second}, {1, 2, 3, 4, 5}}};
    for (const auto& [fields, words] : cases) {
        CollideInputs collide;
        collide.fields = fields;
        LookPlan plan = chainOf({LookKind::Collide});
        plan.inputs[0].collide = shared(collide);
        p.engine.clearRecords();
        ASSERT_EQ(p.prepare(plan), "nothing thrown");
        EXPECT_EQ(contentOf<uint32_t>(p.engine.buffers[slot::nodeBuffer(0, 0)]), words);
        const NodeUploads& up = p.engine.nodeUploads[0];
        // The word where the second field starts: 3, the length of the first, or 0 when there is
        // no second field.
        EXPECT_EQ(up.auxWord0, fields.size() == 2 ? 3u : 0u);
        EXPECT_EQ(up.auxWord1, fields.size());
        EXPECT_TRUE(uploaded(p.engine, slot::nodeBuffer(0, 0)));
        p.engine.clearRecords();
        ASSERT_EQ(p.prepare(plan), "nothing thrown");
        // This also covers the case without fields, whose single zero word is not sent again
        // either.
        EXPECT_FALSE(uploaded(p.engine, slot::nodeBuffer(0, 0))) << fields.size();
    }
}

// The buffer starts with a pair for each strand, the word its list starts at and its neighbour
// count, followed by the lists as pairs of neighbour and weight. Strand 1 has {8, 2}: words 8 to
// 11 hold neighbour 0 at 0.25 and neighbour 2 at 0.75.
TEST(ValidateInputs, BlendNeighboursArePackedPerStrand) {
    Prepared p;
    BlendNeighborsState state;
    // The last two offsets are equal, so strand 2 has no neighbours. Its list starts at word 12,
    // which is the lone 0 closing the expected buffer.
    state.offsets = {0, 1, 3, 3};
    state.neighbours = {1, 0, 2};
    state.weights = {1.0f, 0.25f, 0.75f};
    state.rootNormals = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    LookPlan plan = chainOf({LookKind::BlendNeighbors});
    plan.inputs[0].blendNeighbors = shared(state);
    ASSERT_EQ(p.prepare(plan), "nothing thrown");
    // Weights share a buffer of integers with the indices, so they are stored as the bits of their
    // float.
    const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    EXPECT_EQ(contentOf<uint32_t>(p.engine.buffers[slot::nodeBuffer(0, 0)]),
              (std::vector<uint32_t>{6, 1, 8, 2, 12, 0, 1, bits(1.0f), 0, bits(0.25f), 2,
                                     bits(0.75f), 0}));
    // Normals are padded to four floats each.
    EXPECT_EQ(contentOf<float>(p.engine.buffers[slot::nodeBuffer(0, 1)]),
              (std::vector<float>{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}));
}

// For one centre the table has 392 floats: the curve in 0 to 95, the frames in 96 to 383, the
// normal in 384 to 387 and the variation in 388 to 391.
TEST(ValidateInputs, ClumpTablesHoldCurvesNormalsAndVariation) {
    Prepared p;
    ClumpInputs clump = clumpOf(1);
    std::vector<Vec3f> curves(32);
    for (std::size_t k = 0; k < curves.size(); ++k)
        curves[k] = {float(k), 0.0f, 1.0f};
    clump.centerCurves = shared(curves);
    LookPlan plan = chainOf({LookKind::Clump});
    plan.inputs[0].clump = shared(clump);
    ASSERT_EQ(p.prepare(plan), "nothing thrown");
    const std::vector<float> table = contentOf<float>(p.engine.buffers[slot::nodeBuffer(0, 1)]);
    ASSERT_EQ(table.size(), 392u);
    // The curve's last point starts at float 93; its x is 31 and its z is 1.
    EXPECT_EQ(table[3 * 31], 31.0f);
    EXPECT_EQ(table[3 * 31 + 2], 1.0f);
    // A float inside the frames, which are zero at this stage.
    EXPECT_EQ(table[200], 0.0f);
    EXPECT_EQ((std::vector<float>(table.begin() + 384, table.end())),
              (std::vector<float>{0, 1, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f}));
    // Where the frames and the variation start, counted in floats.
    const NodeUploads& up = p.engine.nodeUploads[0];
    EXPECT_EQ(up.auxWord1, 96u);
    EXPECT_EQ(up.auxWord2, 388u);
    EXPECT_TRUE(uploaded(p.engine, slot::nodeBuffer(0, 0)));

    // A change of the variation alone must not send the whole table again: just its 16 bytes are
    // written, at byte 1552.
    p.engine.clearRecords();
    clump.variation = shared(std::vector<float>{1, 2, 3, 4});
    plan.inputs[0].clump = shared(clump);
    ASSERT_EQ(p.prepare(plan), "nothing thrown");
    EXPECT_FALSE(uploaded(p.engine, slot::nodeBuffer(0, 1)));
    ASSERT_EQ(p.engine.updates.size(), 1u);
    EXPECT_EQ(p.engine.updates[0].slot, slot::nodeBuffer(0, 1));
    EXPECT_EQ(p.engine.updates[0].offset, 4u * 388u);
    EXPECT_EQ(p.engine.updates[0].bytes, 16u);
}

// Without a field the first buffer is a single zero word. The second holds the start triangles of
// the three strands and then the list of tied strands.
TEST(ValidateInputs, TieSendsItsFieldTrianglesAndChannel) {
    Prepared p;
    TieInputs tie = tieOf();
    tie.tailValues = shared(std::vector<float>(9, 0.5f));
    LookPlan plan = chainOf({LookKind::Tie});
    plan.inputs[0].tie = shared(tie);
    ASSERT_EQ(p.prepare(plan), "nothing thrown");
    EXPECT_EQ(p.engine.buffers[slot::nodeBuffer(0, 0)], std::vector<uint8_t>(4, 0));
    EXPECT_EQ(contentOf<int32_t>(p.engine.buffers[slot::nodeBuffer(0, 1)]),
              (std::vector<int32_t>{4, -1, 6, 0, 2}));
    // Nine floats, one for each point.
    EXPECT_EQ(p.engine.buffers[slot::nodeBuffer(0, 5)].size(), 36u);
    // The strand list starts at word 3 and has 2 entries.
    EXPECT_EQ(p.engine.nodeUploads[0].auxWord1, 3u);
    EXPECT_EQ(p.engine.nodeUploads[0].auxWord2, 2u);
    p.engine.clearRecords();
    ASSERT_EQ(p.prepare(plan), "nothing thrown");
    EXPECT_EQ(p.engine.uploadedMegabytes, 0.0);
}

// The second Tie sends its own channel, then continues the first Tie's channel, then goes back to
// its own. The array is the same one throughout, so recognising it is not enough: the step in
// between must make the engine forget that it had sent it.
TEST(ValidateInputs, ATieContinuingAnotherForgetsTheChannelItSentItself) {
    Prepared p;
    TieInputs own = tieOf();
    own.tailValues = shared(std::vector<float>(9, 0.5f));
    LookPlan plan = chainOf({LookKind::Tie, LookKind::Tie});
    plan.inputs[0].tie = shared(tieOf());
    plan.inputs[1].tie = shared(own);
    ASSERT_EQ(p.prepare(plan), "nothing thrown");
    EXPECT_TRUE(uploaded(p.engine, slot::nodeBuffer(1, 5)));
    // Still carries the values of its own; `tailSource` is what makes it continue node 0.
    TieInputs continuing = own;
    continuing.tailSource = 0;
    plan.inputs[1].tie = shared(continuing);
    // Prepared for its effect on the engine's memory of the channel; the records are cleared
    // afterwards.
    ASSERT_EQ(p.prepare(plan), "nothing thrown");
    plan.inputs[1].tie = shared(own);
    p.engine.clearRecords();
    ASSERT_EQ(p.prepare(plan), "nothing thrown");
    EXPECT_TRUE(uploaded(p.engine, slot::nodeBuffer(1, 5)));
}

// When clump members come in place of finished axes, the axes buffer is reserved at its full size
// without contents from the CPU: 2 axes of 97 floats make 776 bytes.
TEST(ValidateInputs, TwistAxesMadeOnTheGpuReserveTheirBuffer) {
    Prepared p;
    TwistInputs gpuAxes;
    gpuAxes.strandAxes = shared(std::vector<uint32_t>(12, 0));
    gpuAxes.clumpMembers = shared(std::vector<int32_t>{0, 3, 0, 1, 2});
    gpuAxes.axisCount = 2;
    LookPlan plan = chainOf({LookKind::Twist});
    plan.inputs[0].twist = shared(gpuAxes);
    ASSERT_EQ(p.prepare(plan), "nothing thrown");
    EXPECT_EQ(p.engine.buffers[slot::nodeBuffer(0, 1)].size(), 776u);
    EXPECT_EQ(contentOf<int32_t>(p.engine.buffers[slot::nodeBuffer(0, 2)]),
              (std::vector<int32_t>{0, 3, 0, 1, 2}));

    // The same node with axes from the CPU: the buffer keeps its size, and the members' buffer has
    // to go because nothing fills it any more. The strand axes are still the same shared array, so
    // they are not sent again.
    TwistInputs cpuAxes = gpuAxes;
    cpuAxes.clumpMembers = nullptr;
    cpuAxes.axes = shared(std::vector<float>(97 * 2, 1.0f));
    plan.inputs[0].twist = shared(cpuAxes);
    p.engine.clearRecords();
    ASSERT_EQ(p.prepare(plan), "nothing thrown");
    EXPECT_EQ(p.engine.buffers[slot::nodeBuffer(0, 1)].size(), 4u * 194u);
    EXPECT_FALSE(p.engine.hasBuffer(slot::nodeBuffer(0, 2)));
    EXPECT_FALSE(uploaded(p.engine, slot::nodeBuffer(0, 0))) << "the same strand axes";
}

// The members are stored as offsets and then strands: 0, 2, 3 bound the two clumps, followed by
// strands 0 and 1 of the first and strand 2 of the second, in line with `clumpOfStrand`.
TEST(ValidateInputs, CurlClumpsReserveTheAxesBuffer) {
    Prepared p;
    CurlInputs curl;
    curl.clumpOfStrand = shared(std::vector<uint32_t>{0, 0, 1});
    curl.clumpMembers = shared(std::vector<uint32_t>{0, 2, 3, 0, 1, 2});
    curl.clumpData = shared(std::vector<float>{});
    curl.clumpCount = 2;
    LookPlan plan = chainOf({LookKind::Curl});
    // Without this flag the node would count as having no clumps.
    plan.nodes[0].flags[2] = 1;
    plan.inputs[0].curl = shared(curl);
    ASSERT_EQ(p.prepare(plan), "nothing thrown");
    // Two clumps at 2304 bytes each.
    EXPECT_EQ(p.engine.buffers[slot::nodeBuffer(0, 3)].size(), 4608u);
    // Empty clump data still takes one zero word, like the other empty tables above.
    EXPECT_EQ(p.engine.buffers[slot::nodeBuffer(0, 2)], std::vector<uint8_t>(4, 0));
}

} // namespace
} // namespace velloran::gpu
