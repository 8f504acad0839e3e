/*
 * Checks the Gravity kernel against the Gravity operator on the CPU, and against properties that
 * need no reference, such as fixed roots and kept segment lengths. One Settings value feeds both
 * sides: cpuGravity turns it into operator parameters, run into block values, ramps and fields. A
 * test must call load first, because run and the checks read the strands it puts in the fixture.
 * Results are compared exactly where gravity must do nothing, and within a tolerance where strands
 * are really bent or held by stiffness.
 */
#include "shapingKernelFixtures.h"

#include "../../operators/tests/operatorFixtures.h"
#include "gpu/KernelNames.h"
#include "graph/Operator.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran::gpu {
namespace {

using shapingtest::expectPointsEqual;
using shapingtest::expectPointsNear;
using shapingtest::packRamps;
using shapingtest::pointsOf;

// The strand-index field of the operator tests, per strand: 0.5 + s / 4.
constexpr float kFieldScale = 4.0f;

// The cases below fill this by position, so changing the order of the members changes what those
// cases mean. Members left out keep these defaults.
struct Settings {
    float strength = 1.0f;
    float stiffness = 0.3f;
    Vec3f direction{0.0f, -1.0f, 0.0f};
    Ramp profile = Ramp(1.0f);
    bool perStrand = false;
};

std::vector<Vec3f> cpuGravity(std::shared_ptr<const StrandSet> strands, const Settings& g) {
    auto op = optest::makeOperator("Gravity", {{"strength", double(g.strength)},
                                               {"stiffness", double(g.stiffness)},
                                               {"direction", g.direction},
                                               {"stiffnessProfile", g.profile}});
    // This field has to give the same strengths as the list that run uploads, or the per-strand
    // case compares two different inputs.
    if (g.perStrand)
        op->params().setField("strength",
                              std::make_shared<optest::IndexField>(kFieldScale, false, true));
    return pointsOf(*optest::evaluateOn(*op, std::move(strands)));
}

class GravityKernel : public shapingtest::ShapingKernelTest {
protected:
    std::vector<Vec3f> run(const Settings& g) {
        LookBlock block = strandBlock();
        block.value = {g.strength, g.stiffness, 0.0f, 0.0f};
        // The kernel receives a unit vector: (0.6, -2, 0.4) has length 2.126 and becomes about
        // (0.282, -0.941, 0.188). A direction shorter than 1e-6 is sent as zero instead of being
        // divided by almost nothing, and the kernel must then leave the strands alone.
        const Vec3f down = length(g.direction) >= 1e-6f ? normalized(g.direction) : Vec3f{};
        block.value2 = {down.x, down.y, down.z, 0.0f};
        // The stiffness profile is read by arc length: packed without a per-point table.
        uploadRamps(packRamps(g.profile, Ramp(), 0), block);
        std::vector<float> perStrand;
        // Strand 0 gets 0.5 and strand 3 gets 1.25. Without perStrand the loop ends at once, an
        // empty list is uploaded and field[0] stays 0.
        for (uint64_t s = 0; g.perStrand && s < strands->strandCount(); ++s)
            perStrand.push_back(0.5f + static_cast<float>(s) / kFieldScale);
        uploadFields(perStrand);
        block.field[0] = g.perStrand ? 1u : 0u;
        return runStrands(kernel::Gravity, block);
    }

    // The root stays where it was and every segment keeps its length.
    void expectRootsAndSegmentsKept(const std::vector<Vec3f>& out, const std::string& what) {
        const std::vector<Vec3f>& in = strands->points.get();
        const std::vector<uint64_t>& offsets = strands->offsets.get();
        for (uint64_t s = 0; s < strands->strandCount(); ++s) {
            // Strand s owns the points from offsets[s] up to, but not including, offsets[s + 1].
            // An empty strand has no root; its offset is the next strand's first point or, for the
            // last strand, lies past the end.
            if (offsets[s + 1] == offsets[s])
                continue;
            // The root must match exactly because it is not moved. Segment lengths get a
            // tolerance, since turning a segment in float arithmetic rounds it.
            EXPECT_EQ(out[offsets[s]], in[offsets[s]]) << what << ": root of strand " << s;
            for (uint64_t p = offsets[s] + 1; p < offsets[s + 1]; ++p)
                EXPECT_NEAR(length(out[p] - out[p - 1]), length(in[p] - in[p - 1]), 1e-6f)
                    << what << ": strand " << s << " segment " << p - offsets[s];
        }
    }
};

// Drops from 1 at the root to 0.5 a quarter of the way along, then stays level. Because it is not
// constant, reading it at the wrong position changes the bend.
Ramp stiffAtTheRoot() {
    Ramp ramp;
    ramp.keys = {{0.0f, 1.0f}, {0.25f, 0.5f}, {1.0f, 0.5f}};
    return ramp;
}

TEST_F(GravityKernel, BendsLikeTheGravityOperator) {
    struct Case {
        const char* what;
        bool even;
        Settings g;
    };
    const Case cases[] = {
        {"straight down, flat profile", false, {}},
        {"stiff at the root", false, {1.0f, 0.6f, {0.0f, -1.0f, 0.0f}, stiffAtTheRoot()}},
        {"a slanted direction not of unit length",
         false,
         {1.5f, 0.2f, {0.6f, -2.0f, 0.4f}, stiffAtTheRoot()}},
        {"per-strand strength", false, {0.8f, 0.1f, {0.0f, -1.0f, 0.3f}, Ramp(1.0f), true}},
        {"no stiffness, heavy", true, {3.0f, 0.0f, {1.0f, 0.0f, 0.0f}, Ramp(1.0f)}},
        {"even strands, stiff at the root",
         true,
         {1.0f, 0.5f, {0.0f, -1.0f, 0.2f}, stiffAtTheRoot()}},
    };
    for (const Case& c : cases) {
        // load replaces the fixture's strands, so it comes before the run, and the operator is
        // then given those same strands.
        load(c.even ? shapingtest::evenStrands(9, 8) : shapingtest::mixedStrands());
        const std::vector<Vec3f> gpu = run(c.g);
        expectPointsNear(*strands, gpu, cpuGravity(strands, c.g), c.what);
        expectRootsAndSegmentsKept(gpu, c.what);
    }
}

TEST_F(GravityKernel, NoStrengthOrNoDirectionLeavesStrandsBitForBit) {
    load(shapingtest::mixedStrands());
    // Exact comparison is the point here: turning by a zero angle could still change the last
    // bits. The negative strength shows that gravity does not reverse and lift the strands.
    const std::vector<Vec3f> input = pointsOf(*strands);
    Settings none;
    none.strength = 0.0f;
    expectPointsEqual(*strands, run(none), input, "strength 0");
    none.strength = -1.0f;
    expectPointsEqual(*strands, run(none), input, "negative strength");
    Settings nowhere;
    nowhere.direction = {};
    expectPointsEqual(*strands, run(nowhere), input, "zero direction");
}

TEST_F(GravityKernel, FullStiffnessBendsNothing) {
    load(shapingtest::mixedStrands());
    Settings stiff;
    // The strength is above the default, so it is the stiffness that holds the strands and not a
    // weak pull.
    stiff.strength = 2.0f;
    stiff.stiffness = 1.0f;
    const std::vector<Vec3f> gpu = run(stiff);
    expectPointsNear(*strands, gpu, pointsOf(*strands), "stiffness 1, profile 1");
    expectPointsNear(*strands, gpu, cpuGravity(strands, stiff), "stiffness 1 against the CPU");
}

// Every segment points along +y while gravity points along -y. The cross product of the two is
// zero and gives no axis to turn about, so the kernel has to choose one, and the same one as the
// operator.
TEST_F(GravityKernel, AnOppositeSegmentTurnsAboutAnyPerpendicular) {
    StrandSet set;
    set.addStrand(1, {{0, 0, 0}, {0, 0.2f, 0}, {0, 0.4f, 0}, {0, 0.7f, 0}, {0, 1.0f, 0}}, {}, {});
    load(std::make_shared<const StrandSet>(set));
    Settings opposite;
    opposite.stiffness = 0.0f;
    const std::vector<Vec3f> gpu = run(opposite);
    // Up against (0, -1, 0): the axis is (0, 1, 0) x the x axis, (0, 0, -1), which leans the
    // strand toward +x in its own plane.
    for (std::size_t p = 1; p < gpu.size(); ++p) {
        // The loop starts at 1 because the root stays at x = 0. Turning about the z axis leaves z
        // untouched, hence the exact zero.
        EXPECT_GT(gpu[p].x, 0.0f) << "point " << p;
        EXPECT_EQ(gpu[p].z, 0.0f) << "point " << p;
    }
    expectPointsNear(*strands, gpu, cpuGravity(strands, opposite), "opposite against the CPU");
    expectRootsAndSegmentsKept(gpu, "opposite");
}

} // namespace
} // namespace velloran::gpu
