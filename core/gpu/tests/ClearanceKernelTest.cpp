/*
 * Sends strands through the clearance walk on the GPU and holds the points read back against
 * keepClearance on the CPU. The first test dispatches a whole interpolate over a planned sphere
 * groom, with and without its clearance record. The others lay zigzag strands over a flat plane
 * and call dispatchClearance, whose last argument plays the part of the points interpolate made.
 * PlaneStrands ties strands, binding rows and root normals together by strand index and gives the
 * CPU's answer for the same input. The InterpolateUploads object carries state between dispatches:
 * a new one gives a full run, while passing it again lets the next run be partial.
 */
#include "GLTestSupport.h"
#include "handBinding.h"
#include "interpolateDispatch.h"
#include "sphereGroom.h"

#include "../../brush/tests/brushFixtures.h"
#include "graph/ParamSet.h"
#include "mesh/ScalpMesh.h"
#include "operators/interpolate/ScalpClearance.h"
#include "operators/interpolate/keepClearance.h"

#include "gpu/InterpolateInputs.h"
#include "gpu/LookEngine.h"
#include "operators/interpolate/InterpolateGpuHooks.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace velloran::gpu {
namespace {

using test::GLEngineTest;

// Asks for both kernels in SetUp. A fatal failure there makes gtest skip the test body, so the
// tests can dispatch without checking readiness again.
class ClearanceKernel : public GLEngineTest {
protected:
    void SetUp() override {
        GLEngineTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure has
        // to be asked for here before engine is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(engine->kernelReady(0, true));
        ASSERT_TRUE(engine->kernelReady(1, true));
    }
};

// Takes a half-open range of indices into the flat point array. It starts at begin + 1 so that no
// segment reaches back into the strand before: for 3 to 6 it adds segments 3-4 and 4-5. A range of
// one point or none gives 0.
float polylineLength(const std::vector<Vec3f>& points, uint64_t begin, uint64_t end) {
    float total = 0.0f;
    for (uint64_t p = begin + 1; p < end; ++p)
        total += length(points[p] - points[p - 1]);
    return total;
}

// Every coordinate within 1e-5 x max(1, strand length) of the CPU's, printing the first
// mismatches.
void expectWithinTolerance(const StrandSet& cpu, const std::vector<Vec3f>& gpu) {
    // The CPU set's offsets index both arrays, so gpu must hold its points in the same strand
    // order and be at least as long.
    const auto& offsets = cpu.offsets.get();
    const auto& points = cpu.points.get();
    uint64_t mismatches = 0;
    for (uint64_t s = 0; s < cpu.strandCount(); ++s) {
        // A strand of length 3 is allowed 3e-5, one of length 0.2 still 1e-5, because rounding
        // adds up along a long strand.
        const float tolerance =
            1e-5f * std::max(1.0f, polylineLength(points, offsets[s], offsets[s + 1]));
        for (uint64_t p = offsets[s]; p < offsets[s + 1]; ++p) {
            const Vec3f d = gpu[p] - points[p];
            if (std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) <= tolerance)
                continue;
            // Counting goes on after the eighth message, so the check at the end reports the full
            // total without flooding the log.
            if (++mismatches <= 8)
                ADD_FAILURE() << "strand " << s << " point " << p - offsets[s] << " CPU ("
                              << points[p].x << ", " << points[p].y << ", " << points[p].z
                              << ") GPU (" << gpu[p].x << ", " << gpu[p].y << ", " << gpu[p].z
                              << ")";
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST_F(ClearanceKernel, KeepsStrandsClearAsTheCpuDoes) {
    test::SphereGroom groom(nlohmann::json::object());
    ASSERT_TRUE(groom.planned) << groom.reason;
    // If the plan carried no clearance, the comparison below would say nothing about the walk.
    ASSERT_TRUE(groom.plan.inputs[0].interpolate->clearance);
    InterpolateUploads uploads;
    const auto lifted =
        test::dispatchInterpolate(*engine, groom.input, groom.scalp.get(), groom.plan.nodes[0],
                                  groom.plan.inputs[0], uploads);
    expectWithinTolerance(*groom.output, lifted.points);

    // Works on a copy of the inputs with the clearance taken out, since the plan's own record must
    // stay as it was planned. The second dispatch gets its own uploads, so nothing kept from the
    // lifted run can reach it.
    auto bare = std::make_shared<InterpolateInputs>(*groom.plan.inputs[0].interpolate);
    bare->clearance = nullptr;
    LookNodeInputs inputs;
    inputs.interpolate = bare;
    InterpolateUploads plain;
    const auto shaped = test::dispatchInterpolate(*engine, groom.input, groom.scalp.get(),
                                                  groom.plan.nodes[0], inputs, plain);
    // Counts points that differ at all between the two runs. Of 1000 points more than 50 must
    // differ, which shows that the agreement above was not reached by a walk that moves nothing.
    uint64_t moved = 0;
    for (std::size_t p = 0; p < shaped.points.size(); ++p)
        moved += shaped.points[p] == lifted.points[p] ? 0 : 1;
    EXPECT_GT(moved, shaped.points.size() / 20) << "the guides that dip into the skin lift";
}

// Strands over the plane y = 0 in [-1, 1]^2, its clearance, and what the CPU's march makes of
// them.
struct PlaneStrands {
    // One mesh serves the dispatch, the clearance record and the CPU march, so a difference in
    // results cannot come from a different surface.
    std::shared_ptr<const ScalpMesh> plane = brushtest::flatPlane();
    std::shared_ptr<StrandSet> strands;
    test::HandBinding hand;

    // Rows and normals need one entry per strand, in strand order. The clearance is built from a
    // default ParamSet, and a refusal shows up as a test failure with its reason. EXPECT is used
    // because gtest's ASSERT macros return from the function, which a constructor does not allow.
    PlaneStrands(const std::vector<std::vector<Vec3f>>& points,
                 const std::vector<test::HandBinding::Row>& rows, const std::vector<Vec3f>& normals)
        : strands(test::strandsOf(points)), hand(rows, {1.0f, 1.0f}, {1.0f, 1.0f}) {
        std::string reason;
        hand.interpolate->clearance = interpolateGpuClearance(ParamSet(), plane, reason);
        EXPECT_TRUE(hand.interpolate->clearance) << reason;
        hand.interpolate->rootNormals = std::make_shared<const std::vector<Vec3f>>(normals);
    }

    // The CPU's march over strand s at influence 1.
    std::vector<Vec3f> cpu(std::size_t s) const {
        // keepClearance moves points in place, so it gets a copy; the strand set itself stays the
        // input that the kernel reads.
        std::vector<Vec3f> points(strands->strandPoints(s),
                                  strands->strandPoints(s) + strands->strandPointCount(s));
        keepClearance(buildClearance(plane), points.data(), points.size(), StrandRoot{}, 1.0f);
        return points;
    }
};

const Vec3f up{0.0f, 1.0f, 0.0f};
// Bound to guide 0 with weight 1 at its root.
const test::HandBinding::Row bound{{0}, {65535}, 0.0f};

// n points 0.02 apart along x from (x, 0, z): the even ones 0.02 above the plane, the odd
// ones 0.002 below it, deeper than the clearance of about 0.0014 lets them be.
std::vector<Vec3f> zigzag(std::size_t n, float x, float z) {
    // The root is the exception among the even points and lies on the plane itself. zigzag(3,
    // -0.5, 0) gives about (-0.5, 0, 0), (-0.48, -0.002, 0) and (-0.46, 0.02, 0).
    std::vector<Vec3f> points;
    for (std::size_t k = 0; k < n; ++k)
        points.push_back({x + 0.02f * float(k), k == 0 ? 0.0f : (k % 2 == 0 ? 0.02f : -0.002f), z});
    return points;
}

// Cuts strand s out of a flat point array laid out by the offsets of strands, which suits both a
// dispatch result and the input points.
std::vector<Vec3f> strandOf(const std::vector<Vec3f>& all, const StrandSet& strands,
                            std::size_t s) {
    const uint64_t first = strands.offsets.get()[s];
    return {all.begin() + first, all.begin() + first + strands.strandPointCount(s)};
}

void expectNear(const std::vector<Vec3f>& gpu, const std::vector<Vec3f>& cpu, const char* what) {
    // Stops before indexing when the sizes differ. It leaves only this helper, so the calling test
    // goes on. The limit below is a plain distance and does not grow with strand length.
    ASSERT_EQ(gpu.size(), cpu.size()) << what;
    for (std::size_t k = 0; k < gpu.size(); ++k)
        EXPECT_LE(length(gpu[k] - cpu[k]), 1e-5f)
            << what << " point " << k << " CPU (" << cpu[k].x << ", " << cpu[k].y << ", "
            << cpu[k].z << ") GPU (" << gpu[k].x << ", " << gpu[k].y << ", " << gpu[k].z << ")";
}

// Both strands go through one dispatch and sit on either side of the change in step size, with the
// same zigzag shape. The odd points start under the surface, so whether they were visited can be
// read from their height.
TEST_F(ClearanceKernel, EighteenPointsWalkInStepsOfTwoSeventeenPointByPoint) {
    PlaneStrands plane({zigzag(18, -0.5f, 0.0f), zigzag(17, -0.5f, 0.5f)}, {bound, bound},
                       {up, up});
    InterpolateUploads uploads;
    const auto result =
        test::dispatchClearance(*engine, plane.strands, plane.plane.get(), plane.hand.node,
                                plane.hand.inputs, uploads, plane.strands->points.get());
    // The lifted heights are held to 0.999 of the margin, which leaves room for rounding.
    const float margin = plane.hand.interpolate->clearance->clearanceMargin;
    const std::vector<Vec3f> coarse = strandOf(result.points, *plane.strands, 0);
    // Covers odd points 1 to 15. The equality is exact because a point that is stepped over must
    // keep its input height, sunk or not.
    for (std::size_t k = 1; k < 17; k += 2)
        EXPECT_EQ(coarse[k].y, -0.002f) << "18 points: odd point " << k << " is stepped over";
    // 17 is odd, so steps of two from the root would pass it by; this shows that the tip is
    // visited all the same.
    EXPECT_GE(coarse[17].y, 0.999f * margin) << "the tip is asked";
    const std::vector<Vec3f> fine = strandOf(result.points, *plane.strands, 1);
    for (std::size_t k = 1; k < 17; k += 2)
        EXPECT_GE(fine[k].y, 0.999f * margin) << "17 points: odd point " << k << " is lifted";
    expectNear(coarse, plane.cpu(0), "18 points");
    expectNear(fine, plane.cpu(1), "17 points");
}

TEST_F(ClearanceKernel, AStrandAcrossTwoWindowsWalksAsOneInsideAWindow) {
    // Strand 0 and strand 40 are the same 48 points; 39 strands of 24 points between them put
    // strand 40 on points 984 to 1031, across the window edge at 1024.
    std::vector<std::vector<Vec3f>> points = {zigzag(48, -0.9f, -0.2f)};
    std::vector<test::HandBinding::Row> rows = {bound};
    for (int s = 1; s < 40; ++s) {
        // The filler strands run at z from -0.79 to -0.41, on the plane and apart from the line at
        // z -0.2 that the two compared strands share.
        points.push_back(zigzag(24, -0.9f, -0.8f + 0.01f * float(s)));
        rows.push_back(bound);
    }
    points.push_back(points[0]);
    rows.push_back(bound);
    PlaneStrands plane(points, rows, std::vector<Vec3f>(rows.size(), up));
    // 48 + 39 x 24 = 984, so the edge at 1024 falls after 40 of the strand's 48 points. If the
    // counts above change, this stops the test before it compares two strands that both lie inside
    // a window.
    ASSERT_EQ(plane.strands->offsets.get()[40], 984u);
    InterpolateUploads uploads;
    const auto result =
        test::dispatchClearance(*engine, plane.strands, plane.plane.get(), plane.hand.node,
                                plane.hand.inputs, uploads, plane.strands->points.get());
    const std::vector<Vec3f> inside = strandOf(result.points, *plane.strands, 0);
    const std::vector<Vec3f> across = strandOf(result.points, *plane.strands, 40);
    for (std::size_t k = 0; k < inside.size(); ++k) {
        // Compares bit patterns, which is stricter than float equality: 0 and -0 count as
        // different.
        EXPECT_EQ(std::bit_cast<uint32_t>(across[k].x), std::bit_cast<uint32_t>(inside[k].x)) << k;
        EXPECT_EQ(std::bit_cast<uint32_t>(across[k].y), std::bit_cast<uint32_t>(inside[k].y)) << k;
        EXPECT_EQ(std::bit_cast<uint32_t>(across[k].z), std::bit_cast<uint32_t>(inside[k].z)) << k;
    }
    expectNear(inside, plane.cpu(0), "inside a window");
    // Two strands left untouched would also agree bit for bit, so the walk has to be shown to have
    // changed something.
    EXPECT_NE(inside, zigzag(48, -0.9f, -0.2f)) << "the walk lifts it";
}

TEST_F(ClearanceKernel, LeavesStrandsItDoesNotWalkAsInterpolateMadeThem) {
    // 0 one point, 1 beyond the limit (influence 0), 2 unbound, 3 no root normal, 4 walked.
    const std::vector<Vec3f> sunk = zigzag(9, -0.5f, 0.0f);
    // The three lists are read by strand index, one case for each. The unwalked strands also have
    // points below the plane, so a walk taken by mistake would show as a lifted point.
    PlaneStrands plane({{{0.1f, -0.002f, 0.1f}}, sunk, sunk, sunk, sunk},
                       {bound, {{0}, {65535}, 4.0f}, {{}, {}, 0.0f}, bound, bound},
                       {up, up, up, Vec3f{0.0f, 0.0f, 0.0f}, up});
    // Sets the limit to 1. Strand 1's row has 4.0 as its last value and lies beyond it, while the
    // 0.0 in the other rows keeps them within.
    plane.hand.node.values[0] = 1.0f;
    InterpolateUploads uploads;
    const auto result =
        test::dispatchClearance(*engine, plane.strands, plane.plane.get(), plane.hand.node,
                                plane.hand.inputs, uploads, plane.strands->points.get());
    const char* cases[] = {"one point", "zero influence", "unbound", "no root normal"};
    for (std::size_t s = 0; s < 4; ++s)
        EXPECT_EQ(strandOf(result.points, *plane.strands, s),
                  strandOf(plane.strands->points.get(), *plane.strands, s))
            << cases[s];
    // The counterpart to the four cases: strand 4 has the same points as strands 1 to 3 but
    // nothing that excludes it, so its odd points must rise.
    const std::vector<Vec3f> walked = strandOf(result.points, *plane.strands, 4);
    for (std::size_t k = 1; k < walked.size(); k += 2)
        EXPECT_GT(walked[k].y, 0.0f) << "the walked strand's point " << k << " is lifted";
}

// Makes three runs with one uploads object: a full one, one with no guide changed, and one with
// guide 1 changed. The report tells which path was taken, the points whether it kept or redid the
// right strands.
TEST_F(ClearanceKernel, ARunOfUnchangedGuidesCopiesTheWalkedStrands) {
    // Strand 0 follows guide 0, strand 1 guide 1.
    PlaneStrands plane({zigzag(9, -0.5f, 0.0f), zigzag(9, -0.5f, 0.5f)},
                       {bound, {{1}, {65535}, 0.0f}}, {up, up});
    InterpolateUploads uploads;
    const auto first =
        test::dispatchClearance(*engine, plane.strands, plane.plane.get(), plane.hand.node,
                                plane.hand.inputs, uploads, plane.strands->points.get());
    EXPECT_EQ(first.report.partial, 0u);

    // What Interpolate made moves down; a walk would lift it elsewhere.
    std::vector<Vec3f> lower = plane.strands->points.get();
    // Shifts the input while the guides stay the same. A run that copies its earlier walk still
    // returns the first points, and one that walks again starts from lower ones, so the two can be
    // told apart.
    for (Vec3f& p : lower)
        p.y -= 0.003f;
    const auto kept = test::dispatchClearance(*engine, plane.strands, plane.plane.get(),
                                              plane.hand.node, plane.hand.inputs, uploads, lower);
    EXPECT_EQ(kept.report.partial, 1u);
    EXPECT_EQ(kept.report.guidesToWalk, 0u);
    for (std::size_t p = 0; p < first.points.size(); ++p)
        EXPECT_EQ(kept.points[p], first.points[p]) << "point " << p << " is the kept walk";

    // New guides of the same shape with guide 1 changed: only strand 1 walks again.
    auto guides = std::make_shared<InterpolateGuideRows>(*plane.hand.interpolate->guides);
    // The change is made in a copy that then replaces the old rows, so the rows used by the
    // earlier runs are not altered. Strand 0 is bound to guide 0 and must keep its points exactly.
    guides->lengths[1] = 2.0f;
    plane.hand.interpolate->guides = guides;
    const auto partial =
        test::dispatchClearance(*engine, plane.strands, plane.plane.get(), plane.hand.node,
                                plane.hand.inputs, uploads, lower);
    EXPECT_EQ(partial.report.partial, 1u);
    EXPECT_EQ(partial.report.guidesToWalk, 1u);
    EXPECT_EQ(strandOf(partial.points, *plane.strands, 0),
              strandOf(first.points, *plane.strands, 0));
    const std::vector<Vec3f> again = strandOf(partial.points, *plane.strands, 1);
    EXPECT_NE(again, strandOf(first.points, *plane.strands, 1));
    // The expected march starts from the lowered points, since that is what this run was given;
    // plane.cpu(1) would march over the original ones.
    std::vector<Vec3f> expected = strandOf(lower, *plane.strands, 1);
    keepClearance(buildClearance(plane.plane), expected.data(), expected.size(), StrandRoot{},
                  1.0f);
    expectNear(again, expected, "walked again");
}

} // namespace
} // namespace velloran::gpu
