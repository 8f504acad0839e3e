/*
 * Checks that partings are found from the way hair lies: where neighbouring strands diverge by
 * more than a split angle, a line of scalp locations results, provided it is long enough. Most
 * tests share one scalp and one set of strands combed away from y = 0.5, so the expected parting
 * is known. The rest cover clamped arguments, degenerate input, a non-finite scalp point and
 * independence from the thread count.
 */
#include "guides/resolveParts.h"

#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include "combedGrid.h"
#include "mesh/tests/cageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {
namespace {

using testkit::combedStrands;
using testkit::partedAtHalf;
using testkit::quadGrid;

// [0, 1]² in 40 x 40 squares: area 1.
const ScalpMesh& fineUnitGrid() {
    // Static, as the tests share it and the strands below are rooted on it.
    static const ScalpMesh scalp = quadGrid(40, 40, false, 0.025f);
    return scalp;
}

// 1600 strands, leaning to +y above the middle line and to -y below it, so the two sides differ by
// far more than the 90 degrees most tests ask for.
const StrandSet& partedStrands() {
    static const StrandSet strands = combedStrands(fineUnitGrid(), 40, partedAtHalf);
    return strands;
}

TEST(ResolveParts, HairCombedAwayFromALineGivesOnePartAlongIt) {
    const PartSet parts = resolveParts(partedStrands(), fineUnitGrid(), 90, 0.2f);
    ASSERT_EQ(parts.parts.size(), 1u);
    const PartSet::Part& part = parts.parts[0];
    EXPECT_EQ(part.name, "auto1");
    ASSERT_GE(part.points.size(), 10u);
    // Start at opposite ends so that the first point replaces both.
    float lo = 1, hi = 0;
    for (const StrandRoot& location : part.points) {
        ASSERT_TRUE(fineUnitGrid().isValidRoot(location));
        const Vec3f p = fineUnitGrid().positionAt(location);
        // The tolerance is just over one grid square, 0.025.
        EXPECT_NEAR(p.y, 0.5f, 0.03f) << p.x;
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    EXPECT_LT(lo, 0.15f);
    EXPECT_GT(hi, 0.85f);
}

TEST(ResolveParts, HairLyingOneWayHasNoPart) {
    // One unit direction for all strands, so nothing diverges even at a low angle and with no
    // minimum length.
    const StrandSet strands = combedStrands(fineUnitGrid(), 40, [](const Vec3f&) {
        return Vec3f{0.6f, 0.8f, 0};
    });
    EXPECT_TRUE(resolveParts(strands, fineUnitGrid(), 30, 0).parts.empty());
}

TEST(ResolveParts, SplitsShorterThanTheMinimumLengthAreDropped) {
    // The split runs about the scalp's width, sqrt(area) = 1.
    EXPECT_EQ(resolveParts(partedStrands(), fineUnitGrid(), 90, 0.5f).parts.size(), 1u);
    EXPECT_TRUE(resolveParts(partedStrands(), fineUnitGrid(), 90, 1.5f).parts.empty());
    // A negative minimum length acts as 0.
    EXPECT_EQ(resolveParts(partedStrands(), fineUnitGrid(), 90, -4),
              resolveParts(partedStrands(), fineUnitGrid(), 90, 0));
}

TEST(ResolveParts, SplitAnglesOutsideTheRangeActAsTheNearestBound) {
    EXPECT_EQ(resolveParts(partedStrands(), fineUnitGrid(), -30, 0.2f),
              resolveParts(partedStrands(), fineUnitGrid(), 0, 0.2f));
    EXPECT_EQ(resolveParts(partedStrands(), fineUnitGrid(), 500, 0.2f),
              resolveParts(partedStrands(), fineUnitGrid(), 180, 0.2f));
}

TEST(ResolveParts, DegenerateInputsGiveNoParts) {
    EXPECT_TRUE(resolveParts(partedStrands(), ScalpMesh(), 90, 0).parts.empty());
    EXPECT_TRUE(resolveParts(StrandSet(), fineUnitGrid(), 90, 0).parts.empty());

    // Each set lacks one thing: offScalp has directions but no valid root, onePoint has roots but
    // no second point to give a direction.
    StrandSet offScalp;
    StrandSet onePoint;
    for (uint64_t i = 0; i < 50; ++i) {
        const Vec3f p{0.02f * static_cast<float>(i), 0.5f, 0};
        offScalp.addStrand(i, {p, p + Vec3f{0, 0.1f, 0}}, {}, StrandRoot{-1, 0, 0});
        onePoint.addStrand(i, {p}, {}, StrandRoot{0, 0.1f, 0.1f});
    }
    EXPECT_TRUE(resolveParts(offScalp, fineUnitGrid(), 90, 0).parts.empty());
    EXPECT_TRUE(resolveParts(onePoint, fineUnitGrid(), 90, 0).parts.empty());
}

TEST(ResolveParts, AnInfinitePointNearThePartingStaysOutOfIt) {
    std::vector<Vec3f> broken = fineUnitGrid().points();
    // Rows hold 41 points and 900 = 21 * 41 + 39, so this is one row above the parting. The edit
    // is made on a copy; the shared grid stays intact.
    broken[900].y = std::numeric_limits<float>::infinity(); // at (0.975, 0.525)
    const ScalpMesh scalp = fineUnitGrid().withPoints(std::move(broken));
    const PartSet parts = resolveParts(partedStrands(), scalp, 90, 0.2f);
    ASSERT_EQ(parts.parts.size(), 1u);
    for (const StrandRoot& location : parts.parts[0].points) {
        ASSERT_TRUE(scalp.isValidRoot(location));
        const Vec3f p = scalp.positionAt(location);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

TEST(ResolveParts, ResultsDoNotDependOnTheThreadCount) {
    // runWithThreads takes a plain function and a void pointer, so the result is kept in the
    // object that the pointer refers to.
    struct Run {
        PartSet result;
        static void call(void* self) {
            static_cast<Run*>(self)->result =
                resolveParts(partedStrands(), fineUnitGrid(), 60, 0.1f);
        }
    };
    Run one, all;
    runWithThreads(1, &Run::call, &one);
    // Called directly, outside runWithThreads, to use the default number of threads.
    Run::call(&all);
    EXPECT_EQ(one.result, all.result);
    // Guards against two empty results passing as equal.
    EXPECT_FALSE(all.result.parts.empty());
}

} // namespace
} // namespace velloran
