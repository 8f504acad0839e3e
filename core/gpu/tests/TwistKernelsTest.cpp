/*
 * Runs the Twist kernel on sphere strands and checks it against the CPU node. The axes come from
 * connected guides as a ready table, or from clumps, in which case the TwistAxes kernel must fill
 * the table before Twist reads it. The fixture lowers the node's inputs from the node's own
 * strands but can run the kernels on moved ones, which shows when a recorded axis still holds.
 * Other tests compare the axes table bit for bit, watch the words past its end and require strands
 * without an axis to be copied exactly.
 */
#include "GLTestSupport.h"
#include "shaperKernelFixtures.h"

#include "gpu/KernelNames.h"
#include "gpu/LookKind.h"
#include "gpu/LookSlots.h"
#include "gpu/RootInputs.h"
#include "graph/GraphNode.h"
#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "operators/ProfileTable.h"
#include "operators/twistAxes.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace velloran::gpu {
namespace {

using shapertest::NodeDispatch;

// Fills the axes table before the dispatch, so that a word still holding it was not written.
constexpr uint32_t kSentinel = 0xFEEDFACEu;
// Lies above any axis count used here, so as an axis index it means that the strand has no axis.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// What one Twist row gave: the points and, with clumps, the axes table TwistAxes made
// (followed by `spare` words that must stay as they were).
struct Twisted {
    // Empty when the lowering gave no inputs, as nothing is run then; the tests therefore assert
    // `inputs` before they index the other members. `table` stays empty with guides, whose axes
    // are not computed on the GPU.
    std::vector<Vec3f> gpu;
    std::vector<uint32_t> table;
    std::shared_ptr<const TwistInputs> inputs;
};

class TwistKernels : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A fatal failure in the base's SetUp returns only from that function, so it is checked
        // here before an engine is made on a context that may not exist.
        if (HasFatalFailure())
            return;
        engine = shapertest::engineWith({kernel::Twist, kernel::TwistAxes});
    }
    void TearDown() override {
        // The engine goes first, while what the base fixture set up for it still exists.
        engine.reset();
        GLTest::TearDown();
    }

    // The node's inputs lowered from its own strands, then the row run on `runOn` (the node's
    // strands when null): TwistAxes first when the axes are clumps, then Twist.
    Twisted twist(shapertest::OneNode& one, std::shared_ptr<const StrandSet> runOn = nullptr,
                  uint64_t spare = 0) {
        LookNodeInputs lowered;
        std::string reason;
        // A refused lowering is reported with its reason but does not end the test here, since
        // this function has to return a value.
        EXPECT_TRUE(buildTwistInputs(one.cache, one.graph.doc, one.node, {}, lowered, reason))
            << reason;
        Twisted out;
        out.inputs = lowered.twist;
        if (!out.inputs)
            return out;
        const TwistInputs& w = *out.inputs;
        // The block is planned from the node, but the strands may be `runOn`. The recorded axes
        // then belong to the old roots while the kernel sees the new ones.
        NodeDispatch run(*engine, one.plan(), runOn ? runOn : one.strands, one.scalp.get());
        const auto count = static_cast<uint32_t>(w.axisCount);
        // Flag 0 tells Twist that the axes are guides, flag 1 how many axes the table holds.
        run.block.flag[0] = w.axes ? 1u : 0u;
        run.block.flag[1] = count;
        run.block.value2[0] = std::bit_cast<float>(0x3d042108u);
        // One record of four words with no axis, so that a set without strand records still binds
        // a buffer with content.
        const std::vector<uint32_t> none = {kNone, 0, 0, 0};
        const std::vector<uint32_t>& strandAxes = w.strandAxes->empty() ? none : *w.strandAxes;
        run.nodeBuffer(0, strandAxes.data(), 4 * strandAxes.size());
        if (w.axes) {
            run.nodeBuffer(1, w.axes->data(), 4 * w.axes->size());
        } else {
            // An axis takes 97 words: 32 points of 3 floats, and one length. The lengths follow
            // the points of all axes. The extra word keeps the buffer from being empty when there
            // are no axes; 4 axes with 40 spare words make 388 + 41 = 429.
            const std::vector<uint32_t> blank(97 * count + spare + 1, kSentinel);
            run.nodeBuffer(1, blank.data(), 4 * blank.size(), true);
            run.nodeBuffer(2, w.clumpMembers->data(), 4 * w.clumpMembers->size());
            if (count > 0) {
                LookBindings axes;
                // The kernel's output is the same buffer that Twist binds as aux1 below, which is
                // why this dispatch has to come first.
                axes.out = slot::nodeBuffer(0, 1);
                axes.aux0 = slot::nodeBuffer(0, 2);
                // One work group makes two axes, so the count is rounded up: 3 axes take 2 groups
                // and the second half of the last one has nothing to do. The whole buffer is read
                // back, spare words included.
                out.table = run.run(kernel::TwistAxes, (count + 1) / 2, axes, blank.size());
            }
        }
        LookBindings bindings;
        bindings.aux0 = slot::nodeBuffer(0, 0);
        bindings.aux1 = slot::nodeBuffer(0, 1);
        out.gpu = run.runPoints(kernel::Twist, shapertest::strandGroups(run.strandCount), bindings);
        return out;
    }

    std::unique_ptr<LookEngine> engine;
};

// Points per strand. Strands 1 and 7, with one point and none, have nothing to turn, and strand 11
// with 40 points is longer than an axis's 32 samples.
const std::vector<uint64_t> kCounts = {6, 1, 9, 16, 5, 2, 12, 0, 7, 16, 3, 40};

// Sphere strands in four clumps, some hidden from previews.
std::shared_ptr<StrandSet> clumpedStrands(const ScalpMesh& scalp) {
    auto strands = shapertest::sphereStrands(kCounts, scalp);
    // Ids such as 1.2, 0.6 and 2.4 are not whole, so the CPU and the GPU must sort them into
    // clumps by the same rule.
    strands->addStrandChannel("clumpId", 0.0f) = {0.0f, 0.0f, 1.2f, 2.0f, 0.6f, 0.0f,
                                                  2.4f, 2.0f, 1.0f, 3.0f, 3.0f, 0.0f};
    // A value of 0.2 counts as hidden, like 0. Strand 9 is therefore hidden, and clump 3 keeps its
    // axis only through strand 10.
    strands->addStrandChannel("_preview", 1.0f) = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f,
                                                   1.0f, 1.0f, 1.0f, 0.2f, 1.0f, 1.0f};
    return strands;
}

// Three guides of 6 points growing out of the sphere from the roots of strands 0, 3 and 6.
std::shared_ptr<GuideSet> sphereGuides(const StrandSet& strands) {
    auto guides = std::make_shared<GuideSet>();
    for (const uint64_t s : {uint64_t{0}, uint64_t{3}, uint64_t{6}}) {
        const Vec3f root = strands.strandPoints(s)[0];
        std::vector<Vec3f> points;
        // The sway makes the guides curve. For strand 0 it is zero at the first point, so that
        // guide starts exactly at the strand's root, which MovedRootsFindTheNearestGuideAxis
        // builds on.
        for (int j = 0; j < 6; ++j)
            points.push_back(root * (1.0f + 0.1f * float(j)) +
                             Vec3f{0.02f * std::sin(float(j + s)), 0.0f, 0.03f * float(j)});
        guides->addGuide(s + 1, points);
    }
    return guides;
}

// The guides connected to the Twist's axes input, evaluated.
PortValue connectGuides(shapertest::OneNode& one, std::shared_ptr<const GuideSet> guides) {
    // The guide node's result is placed in its cache and marked as present, so the lowering finds
    // it without evaluating the node. The same guides are returned for the caller to hand to the
    // CPU node.
    const uint32_t node = one.graph.add("guides", "Guides");
    one.graph.link(node, one.node, 1);
    GraphNode& held = one.graph.doc.graph.node(node);
    held.cachedOutputs = {PortValue{guides}};
    held.hasResult = true;
    return PortValue{std::move(guides)};
}

Ramp twistProfile() {
    Ramp profile;
    // The profile changes along the strand, so a kernel that read it at the wrong place would give
    // other points.
    profile.keys = {{0.0f, 0.3f}, {0.5f, 1.0f}, {1.0f, 0.8f}};
    return profile;
}

TEST_F(TwistKernels, ClumpAxesAreTheCpusBitForBit) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = clumpedStrands(*sphere);
    shapertest::OneNode node("Twist", kindNumber(LookKind::Twist), strands, sphere);
    const Twisted out = twist(node, nullptr, 40);
    ASSERT_TRUE(out.inputs);
    const ClumpAxes cpu = clumpAxes(*strands, strands->strandChannel("clumpId")->data());
    const std::size_t A = cpu.axes.count();
    ASSERT_EQ(static_cast<std::size_t>(out.inputs->axisCount), A);
    // With an even count both halves of each work group have an axis to make.
    ASSERT_EQ(A % 2, 0u) << "the odd case has its own test";
    // Points are packed as three words without padding: point k of axis a starts at word 3 * (32 *
    // a + k).
    for (std::size_t k = 0; k < 32 * A; ++k) {
        const Vec3f p = cpu.axes.points[k];
        EXPECT_EQ(out.table[3 * k], std::bit_cast<uint32_t>(p.x))
            << "axis " << k / 32 << " point " << k % 32;
        EXPECT_EQ(out.table[3 * k + 1], std::bit_cast<uint32_t>(p.y))
            << "axis " << k / 32 << " point " << k % 32;
        EXPECT_EQ(out.table[3 * k + 2], std::bit_cast<uint32_t>(p.z))
            << "axis " << k / 32 << " point " << k % 32;
    }
    for (std::size_t a = 0; a < A; ++a)
        EXPECT_EQ(std::bit_cast<float>(out.table[96 * A + a]), cpu.axes.lengths[a]) << "axis " << a;
    // The first word past the table is 97 * A, or 388 for 4 axes. From there on the fill must be
    // intact.
    for (std::size_t w = 97 * A; w < out.table.size(); ++w)
        EXPECT_EQ(out.table[w], kSentinel) << "word " << w << " past the table";
}

TEST_F(TwistKernels, AnOddAxisCountLeavesTheLastHalfGroupIdle) {
    const auto sphere = shapertest::uvSphere();
    auto strands = clumpedStrands(*sphere);
    // Three clumps now, so the second work group has only axis 2 to make.
    strands->addStrandChannel("clumpId", 0.0f) = {0.0f, 0.0f, 1.0f, 2.0f, 1.0f, 0.0f,
                                                  2.0f, 2.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    shapertest::OneNode node("Twist", kindNumber(LookKind::Twist), strands, sphere);
    // 200 spare words are enough to catch a whole fourth axis: its points would start at word 288,
    // over the lengths, and run on to word 383, inside the watched words.
    const Twisted out = twist(node, nullptr, 200);
    ASSERT_TRUE(out.inputs);
    ASSERT_EQ(out.inputs->axisCount, 3);
    const ClumpAxes cpu = clumpAxes(*strands, strands->strandChannel("clumpId")->data());
    // Axis 2 shares its group with the idle half, so it is the one checked: its points start at 2
    // * 32 = 64.
    for (std::size_t k = 0; k < 32; ++k) {
        const Vec3f p = cpu.axes.points[64 + k];
        EXPECT_EQ(out.table[3 * (64 + k)], std::bit_cast<uint32_t>(p.x)) << "axis 2 point " << k;
        EXPECT_EQ(out.table[3 * (64 + k) + 1], std::bit_cast<uint32_t>(p.y))
            << "axis 2 point " << k;
        EXPECT_EQ(out.table[3 * (64 + k) + 2], std::bit_cast<uint32_t>(p.z))
            << "axis 2 point " << k;
    }
    // The lengths follow 3 * 96 = 288 point words, so axis 2's length is word 290 and the table
    // ends at 291.
    EXPECT_EQ(std::bit_cast<float>(out.table[290]), cpu.axes.lengths[2]);
    for (std::size_t w = 291; w < out.table.size(); ++w)
        EXPECT_EQ(out.table[w], kSentinel) << "word " << w << " of the idle half group";
    shapertest::expectPointsNear(*node.cpu(), out.gpu);
}

TEST_F(TwistKernels, MatchesTheCpuAboutClumpsAndGuides) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = clumpedStrands(*sphere);
    for (const bool guided : {false, true}) {
        shapertest::OneNode node("Twist", kindNumber(LookKind::Twist), strands, sphere);
        node.params().set("turns", 1.7);
        node.params().set("profile", twistProfile());
        // Without guides the empty value leaves the CPU node to use the clumps, as the kernel
        // does.
        const PortValue guides = guided ? connectGuides(node, sphereGuides(*strands)) : PortValue{};
        const Twisted out = twist(node);
        ASSERT_TRUE(out.inputs);
        // A ready table is present only with guides; twist() goes by it when it decides whether to
        // run TwistAxes.
        EXPECT_EQ(out.inputs->axes != nullptr, guided);
        SCOPED_TRACE(guided ? "guides" : "clumps");
        shapertest::expectPointsNear(*node.cpu(guides), out.gpu);
    }
}

TEST_F(TwistKernels, NothingToTurnIsCopied) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = clumpedStrands(*sphere);
    // Clump 3 hidden whole: its strands have no axis.
    strands->addStrandChannel("_preview", 1.0f) = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f,
                                                   1.0f, 1.0f, 1.0f, 0.2f, 0.0f, 1.0f};
    shapertest::OneNode still("Twist", kindNumber(LookKind::Twist), strands, sphere);
    // Zero turns must give back the very same bits, though the strands have axes; a rotation by
    // nothing that still rounded would fail.
    still.params().set("turns", 0.0);
    shapertest::expectPointsEqual(*strands, twist(still).gpu);

    shapertest::OneNode node("Twist", kindNumber(LookKind::Twist), strands, sphere);
    node.params().set("turns", 2.0);
    const Twisted out = twist(node);
    ASSERT_TRUE(out.inputs);
    const std::vector<uint32_t>& axes = *out.inputs->strandAxes;
    int checked = 0;
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        // The first of a strand's four words is its axis; an index at or above the count means
        // none. Strands with an axis and two or more points are turned, and so are not compared
        // with the input.
        if (strands->strandPointCount(s) >= 2 && axes[4 * s] < out.inputs->axisCount)
            continue;
        ++checked;
        const uint64_t begin = strands->offsets.get()[s];
        for (uint64_t j = 0; j < strands->strandPointCount(s); ++j)
            EXPECT_EQ(out.gpu[begin + j], strands->strandPoints(s)[j])
                << "strand " << s << " point " << j;
    }
    // These are strands 1, 7, 9 and 10. Strand 9 is among them because its preview value of 0.2
    // counts as hidden, which leaves clump 3 without a shown strand.
    EXPECT_EQ(checked, 4) << "one point, no points and the hidden clump's two strands";
}

TEST_F(TwistKernels, MovedRootsFindTheNearestGuideAxis) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = clumpedStrands(*sphere);
    // Strand 2 moved next to guide 1's root, strand 8 a little: the axes recorded for their old
    // roots no longer hold.
    auto moved = std::make_shared<StrandSet>(*strands);
    // Guide 1 starts at strand 0's root, so this offset and the extra 0.01 put strand 2's root
    // 0.01 from it.
    const Vec3f toGuide = strands->strandPoints(0)[0] - strands->strandPoints(2)[0];
    for (const auto& [s, by] : {std::pair<uint64_t, Vec3f>{2, toGuide + Vec3f{0.01f, 0.0f, 0.0f}},
                                {8, Vec3f{0.0f, 1e-3f, 0.0f}}}) {
        Vec3f* p = moved->mutableStrandPoints(s);
        for (uint64_t j = 0; j < moved->strandPointCount(s); ++j)
            p[j] += by;
    }
    shapertest::OneNode node("Twist", kindNumber(LookKind::Twist), strands, sphere);
    node.params().set("turns", 1.1);
    const PortValue guides = connectGuides(node, sphereGuides(*strands));
    const Twisted out = twist(node, moved);
    ASSERT_TRUE(out.inputs);
    // Shows that the case tests something: the recorded axis is not 0, so a kernel that kept it
    // would turn the strand about the wrong guide.
    EXPECT_NE((*out.inputs->strandAxes)[4 * 2], 0u) << "recorded for the old root";
    shapertest::expectPointsNear(*node.cpu(guides, moved), out.gpu);
}

TEST_F(TwistKernels, TheFirstOfTwoEquallyNearAxesWins) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = clumpedStrands(*sphere);
    auto guides = std::make_shared<GuideSet>();
    const Vec3f root = strands->strandPoints(3)[0] + Vec3f{0.3f, 0.0f, 0.0f};
    // Both guides start at the same point, so they are equally far from any root, but their shapes
    // differ and so would the turn.
    guides->addGuide(1, {root, root + Vec3f{0.0f, 0.5f, 0.0f}});
    guides->addGuide(2, {root, root + Vec3f{0.4f, 0.2f, 0.1f}, root + Vec3f{0.5f, 0.6f, 0.0f}});
    auto moved = std::make_shared<StrandSet>(*strands);
    Vec3f* p = moved->mutableStrandPoints(3);
    // The guides stand 0.3 from the old root, so moving the strand by 0.29 leaves it 0.01 from
    // both and makes the kernel search again.
    for (uint64_t j = 0; j < moved->strandPointCount(3); ++j)
        p[j] += Vec3f{0.29f, 0.0f, 0.0f};
    shapertest::OneNode node("Twist", kindNumber(LookKind::Twist), strands, sphere);
    node.params().set("turns", 1.5);
    connectGuides(node, guides);
    const Twisted out = twist(node, moved);

    const TwistAxisSamples axes = guideAxes(*guides);
    ScalarField turns(node.params(), "turns", sphere.get(), nullptr);
    // The field is validated against the moved strands before twistStrand reads it, as these are
    // the strands that are turned.
    turns.validate(*moved);
    const ProfileTable profile(node.params().getRamp("profile", Ramp(1.0f)), *moved);
    // Each copy has strand 3 turned by the CPU about one given axis, which shows both possible
    // outcomes without relying on the CPU's own search.
    StrandSet first = *moved;
    StrandSet second = *moved;
    twistStrand(first, 3, 0, axes, turns, profile);
    twistStrand(second, 3, 1, axes, turns, profile);
    const uint64_t begin = moved->offsets.get()[3];
    const float tolerance = 1e-5f * 2.0f;
    // The outcomes must lie over 100 tolerances apart, 0.002 at point 8, or agreeing with the
    // first axis would not rule out the second.
    EXPECT_GT(length(second.strandPoints(3)[8] - first.strandPoints(3)[8]), 100 * tolerance)
        << "the two axes must turn the strand apart";
    for (uint64_t j = 0; j < moved->strandPointCount(3); ++j) {
        const Vec3f want = first.strandPoints(3)[j];
        EXPECT_NEAR(out.gpu[begin + j].x, want.x, tolerance) << "point " << j;
        EXPECT_NEAR(out.gpu[begin + j].y, want.y, tolerance) << "point " << j;
        EXPECT_NEAR(out.gpu[begin + j].z, want.z, tolerance) << "point " << j;
    }
}

TEST_F(TwistKernels, ClumpAxesKeepTheRecordedAxisOfAMovedRoot) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = clumpedStrands(*sphere);
    auto moved = std::make_shared<StrandSet>(*strands);
    Vec3f* p = moved->mutableStrandPoints(2);
    // Strand 2 is put on the root of strand 9, which is in another clump. The offset is read from
    // the unmoved set, so it stays the same while the points change. A clump axis goes by the
    // strand's clump and not by its root, so the move must not change it.
    for (uint64_t j = 0; j < moved->strandPointCount(2); ++j)
        p[j] += strands->strandPoints(9)[0] - strands->strandPoints(2)[0];
    shapertest::OneNode node("Twist", kindNumber(LookKind::Twist), strands, sphere);
    node.params().set("turns", 1.3);
    const Twisted out = twist(node, moved);
    ASSERT_TRUE(out.inputs);
    shapertest::expectPointsNear(*node.cpu({}, moved), out.gpu);
}

TEST_F(TwistKernels, AnAxisOfStrandsWithoutPointsIsTheOriginAndTurnsNothing) {
    const auto sphere = shapertest::uvSphere();
    auto strands = shapertest::sphereStrands({0, 5, 0, 8}, *sphere);
    // Strands 0 to 2 form one clump whose only strand with points, strand 1, is hidden below. The
    // axis is then averaged from strands without points.
    strands->addStrandChannel("clumpId", 0.0f) = {4.0f, 4.0f, 4.0f, 1.0f};
    strands->addStrandChannel("_preview", 1.0f) = {1.0f, 0.0f, 1.0f, 1.0f};
    shapertest::OneNode node("Twist", kindNumber(LookKind::Twist), strands, sphere);
    node.params().set("turns", 3.0);
    const Twisted out = twist(node);
    ASSERT_TRUE(out.inputs);
    ASSERT_EQ(out.inputs->axisCount, 2);
    // Axis 0 belongs to clump 4, although clump 1 has the lower id: here the axes follow the order
    // in which the clumps first appear.
    for (std::size_t w = 0; w < 96; ++w)
        EXPECT_EQ(out.table[w], 0u) << "axis 0 word " << w;
    // The lengths of two axes start at word 2 * 96 = 192.
    EXPECT_EQ(out.table[192], 0u) << "its length";
    const uint64_t begin = strands->offsets.get()[1];
    // Strand 1 is hidden but has points, and three turns about an axis of no length must leave
    // them exactly as they were, with no division by that length showing up in them.
    for (uint64_t j = 0; j < 5; ++j)
        EXPECT_EQ(out.gpu[begin + j], strands->strandPoints(1)[j]) << "point " << j;
    shapertest::expectPointsNear(*node.cpu(), out.gpu);
}

} // namespace
} // namespace velloran::gpu
