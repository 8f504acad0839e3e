/*
 * Checks how a groom is thinned out and measured before its hair goes onto a grid.
 * chooseSplatStrands takes a strand set and, if there is one, a scalp, and fills a HairGridPlan
 * with the kept strands, their weight and the cell size. sampleStrands then turns listed strands
 * into points with volumes. Expected sizes go through quantizeRelative because the plan's own
 * sizes are rounded that way.
 */
#include "simulation/HairGridPlan.h"

#include "mesh/ScalpMesh.h"
#include "operators/quantizeRelative.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// `count` two-point strands of ids 0, 1, ... standing on a line.
std::shared_ptr<StrandSet> shortStrands(uint64_t count) {
    auto strands = std::make_shared<StrandSet>();
    for (uint64_t i = 0; i < count; ++i) {
        // Rows of 100 strands, 0.1 apart both ways: strand 250 stands at (5, 0.2, 0) and reaches z
        // = 1.
        const Vec3f root{static_cast<float>(i % 100) * 0.1f, static_cast<float>(i / 100) * 0.1f,
                         0.0f};
        strands->addStrand(i, std::vector<Vec3f>{root, root + Vec3f{0, 0, 1}}, {}, StrandRoot{});
    }
    return strands;
}

TEST(PreviewFraction, IsThePowerOfTwoShareAboveTheLargestHash) {
    struct Case {
        float largest;
        double fraction;
    };
    // The share has to lie strictly above the hash: 0.25 itself gives 0.5, while 0.031 just fits
    // under 1/32 = 0.03125.
    for (const Case c : {Case{0.3f, 0.5}, Case{0.25f, 0.5}, Case{0.031f, 1.0 / 32.0},
                         Case{0.02f, 0.03}, Case{0.9f, 1.0}})
        EXPECT_FLOAT_EQ(static_cast<float>(previewFractionAbove(c.largest)),
                        static_cast<float>(c.fraction))
            << c.largest;
    const auto strands = shortStrands(10);
    EXPECT_EQ(previewFraction(*strands, {0, 1, 2}), 1.0) << "no preview channel";
}

TEST(ChooseSplatStrands, HalvesTheFractionUntilTheStrandsFit) {
    const auto strands = shortStrands(20000);
    HairGridPlan plan;
    // A leftover entry that has to vanish: if it stayed, the comparison with `again`, which starts
    // empty, would fail.
    plan.strands = {7};
    // 20000 strands halve to 10000 and then to 5000, the first count under 8192, so a quarter is
    // kept and each kept strand stands for 4. Hashes decide which ones stay, hence the tolerance
    // of 300.
    ASSERT_TRUE(chooseSplatStrands(*strands, nullptr, 8192, 11, plan, 1.0));
    EXPECT_EQ(plan.strandWeight, 4.0);
    EXPECT_NEAR(static_cast<double>(plan.strands.size()), 5000.0, 300.0);
    EXPECT_TRUE(std::is_sorted(plan.strands.begin(), plan.strands.end()));
    EXPECT_FALSE(plan.widthsVary);
    EXPECT_GT(plan.groomDiagonal, 0.0);
    EXPECT_EQ(plan.cellSize, quantizeRelative(static_cast<float>(plan.groomDiagonal / 64.0), 1.0));

    HairGridPlan again;
    ASSERT_TRUE(chooseSplatStrands(*strands, nullptr, 8192, 11, again, 1.0));
    EXPECT_EQ(again.strands, plan.strands) << "the same ids and seed keep the same strands";
    HairGridPlan half;
    ASSERT_TRUE(chooseSplatStrands(*strands, nullptr, 16384, 11, half, 1.0));
    EXPECT_TRUE(std::includes(half.strands.begin(), half.strands.end(), plan.strands.begin(),
                              plan.strands.end()))
        << "a quarter is a subset of a half";
}

TEST(ChooseSplatStrands, LeavesOutShortAndBrokenStrands) {
    auto strands = std::make_shared<StrandSet>();
    strands->addStrand(1, std::vector<Vec3f>{{0, 0, 0}}, {}, StrandRoot{});
    strands->addStrand(2, std::vector<Vec3f>{{0, 0, 0}, {INFINITY, 0, 0}}, {}, StrandRoot{});
    strands->addStrand(3, std::vector<Vec3f>{{0, 0, 0}, {0, 1, 0}}, {0.5f, 1.0f}, StrandRoot{});
    HairGridPlan plan;
    ASSERT_TRUE(chooseSplatStrands(*strands, nullptr, 8192, 0, plan, 1.0));
    // The plan lists positions in the set, not ids: the one whole strand has id 3 and index 2.
    EXPECT_EQ(plan.strands, std::vector<uint64_t>{2});
    EXPECT_TRUE(plan.widthsVary);
    auto broken = std::make_shared<StrandSet>();
    broken->addStrand(1, std::vector<Vec3f>{{0, 0, 0}}, {}, StrandRoot{});
    // The plan still lists a strand from the run above; a failing run has to empty it.
    EXPECT_FALSE(chooseSplatStrands(*broken, nullptr, 8192, 0, plan, 1.0));
    EXPECT_TRUE(plan.strands.empty());
}

TEST(ChooseSplatStrands, SizesCellsAndSectionsFromTheScalpArea) {
    const ScalpMesh scalp({{0, 0, 0}, {20, 0, 0}, {0, 60, 0}}, {{0, 1, 2}});
    const auto strands = shortStrands(6000);
    HairGridPlan plan;
    // 6000 strands fit, so none is dropped. The triangle's area is 20 * 60 / 2 = 600, or 0.1 per
    // strand; a cell is twice the square root of that, about 0.632, and the strand section is a
    // fiftieth of that 0.1. The diagonal is sqrt(400 + 3600).
    ASSERT_TRUE(chooseSplatStrands(*strands, &scalp, 8192, 0, plan, 1.0));
    EXPECT_EQ(plan.strands.size(), 6000u);
    EXPECT_DOUBLE_EQ(plan.scalpArea, 600.0);
    EXPECT_DOUBLE_EQ(plan.strandSection, 0.002);
    EXPECT_EQ(plan.groomDiagonal, 0.0);
    EXPECT_EQ(plan.scalpDiagonal, quantizeRelative(std::sqrt(4000.0f), 1.0));
    EXPECT_EQ(plan.cellSize, quantizeRelative(static_cast<float>(2.0 * std::sqrt(0.1)), 1.0));
    EXPECT_EQ(scalpDiagonal(nullptr, 1.0), 0.0f);
}

TEST(SampleStrands, PlacesSamplesAlongEachSegmentInListOrder) {
    auto strands = std::make_shared<StrandSet>();
    strands->addStrand(1, std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {}, StrandRoot{});
    strands->addStrand(2, std::vector<Vec3f>{{5, 5, 5}}, {}, StrandRoot{});
    strands->addStrand(3, std::vector<Vec3f>{{0, 0, 0}, {0, 0.1f, 0}}, {}, StrandRoot{});
    // A step of 0.4 cuts a unit segment into ceil(2.5) = 3 equal parts with a sample in the middle
    // of each: 1/6, 1/2, 5/6, then 7/6 on the next segment. No widths were given, so the volumes
    // are 0.
    const std::vector<HairSample> samples =
        sampleStrands(*strands, strands->points.get().data(), {0, 1, 2}, 0.4);
    ASSERT_EQ(samples.size(), 7u) << "3 per unit segment, none for one point, 1 for a short one";
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(samples[static_cast<std::size_t>(i)].position.x, (i + 0.5) / 3.0, 1e-6) << i;
        EXPECT_EQ(samples[static_cast<std::size_t>(i)].volume, 0.0f);
    }
    EXPECT_NEAR(samples[6].position.y, 0.05f, 1e-7f);
}

} // namespace
} // namespace velloran
