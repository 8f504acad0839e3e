#include "display/SurfaceDepth.h"

#include "display/removeHiddenSegments.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velloran {
namespace {

constexpr int side = 64;

// An eye at the origin looking down -z with a focal length of one half-viewport: a point at
// (x, y, z) lands on pixel column (x / -z * 0.5 + 0.5) * 64.
std::array<float, 16> lookingDownZ() {
    std::array<float, 16> m{};
    m[0] = 1.0f;   // x
    m[5] = 1.0f;   // y
    m[10] = -1.0f; // z, unused
    m[11] = -1.0f; // w = -z
    return m;
}

// A square of half-width 2 in the plane z = -5, facing the eye: pixels 19.2 to 44.8.
SurfaceDepth squareAtFive() {
    SurfaceDepth depth(lookingDownZ(), side, side);
    depth.addTriangles({-2, -2, -5, 2, -2, -5, 2, 2, -5, -2, 2, -5}, {0, 1, 2, 0, 2, 3});
    depth.finish();
    return depth;
}

TEST(SurfaceDepth, HidesOnlyLinesWhollyBehindTheSurfaceAndClearOfItsEdges) {
    const SurfaceDepth depth = squareAtFive();
    struct Case {
        const char* name;
        Vec3f a, b;
        bool hidden;
    } const cases[] = {
        {"behind the middle", {-0.5f, 0, -8}, {0.5f, 0.2f, -8}, true},
        {"behind, ends at different depths", {-0.5f, 0, -6}, {0.5f, 0, -12}, true},
        {"in front", {-0.5f, 0, -4}, {0.5f, 0, -4}, false},
        {"piercing it", {0, 0, -4}, {0, 0.5f, -8}, false},
        {"behind by less than a thousandth", {-0.5f, 0, -5.004f}, {0.5f, 0, -5.004f}, false},
        {"behind by a hundredth", {-0.5f, 0, -5.05f}, {0.5f, 0, -5.05f}, true},
        {"behind, reaching past its edge", {-0.5f, 0, -8}, {4, 0, -8}, false},
        // Pixel 44.3, half a pixel inside the edge at 44.8.
        {"behind, within a pixel of its edge", {3.07f, -0.5f, -8}, {3.07f, 0.5f, -8}, false},
        // Blocks count with a pixel's ring: pixel 38 is in the last block clear of the edge.
        {"behind, a block inside its edge", {1.5f, -0.5f, -8}, {1.5f, 0.5f, -8}, true},
        {"an end behind the eye", {0, 0, -8}, {0, 0, 1}, false},
        {"past the viewport", {-40, 0, -8}, {-30, 0, -8}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(depth.hides(c.a, c.b), c.hidden) << c.name;
}

// Its right edge a ten-thousandth of a pixel past the centre of pixel 47, the last of a block:
// the rasteriser's own rounding may leave that pixel out, so a line over it stays.
TEST(SurfaceDepth, APixelCountsOnlyWithItsNeighboursCovered) {
    const float edge = (47.5001f / side - 0.5f) * 2.0f * 5.0f;
    SurfaceDepth depth(lookingDownZ(), side, side);
    depth.addTriangles({-2, -2, -5, edge, -2, -5, edge, 2, -5, -2, 2, -5}, {0, 1, 2, 0, 2, 3});
    depth.finish();
    // Pixel 46 at z = -8, its reach pixels 45 to 47.
    EXPECT_FALSE(depth.hides({3.5f, -0.5f, -8}, {3.5f, 0.5f, -8}));
    EXPECT_TRUE(depth.hides({1.5f, -0.5f, -8}, {1.5f, 0.5f, -8}));
}

TEST(SurfaceDepth, HidesNothingWithoutTrianglesBeforeTheyAreFinishedOrWithBadOnes) {
    const Vec3f a{-0.5f, 0, -8}, b{0.5f, 0, -8};
    SurfaceDepth empty(lookingDownZ(), side, side);
    empty.finish();
    EXPECT_FALSE(empty.hides(a, b));

    SurfaceDepth unfinished(lookingDownZ(), side, side);
    unfinished.addTriangles({-2, -2, -5, 2, -2, -5, 2, 2, -5, -2, 2, -5}, {0, 1, 2, 0, 2, 3});
    EXPECT_FALSE(unfinished.hides(a, b));

    // A triangle reaching behind the eye, indices past the points, a degenerate triangle.
    SurfaceDepth bad(lookingDownZ(), side, side);
    bad.addTriangles({-2, -2, -5, 2, -2, -5, 0, 2, 1, 0, 0, -5}, {0, 1, 2, 0, 1, 7, 0, 3, 3});
    bad.finish();
    EXPECT_FALSE(bad.hides(a, b));
    EXPECT_FALSE(SurfaceDepth(lookingDownZ(), 0, 0).hides(a, b));
}

// A wavy surface of many small triangles, so that shared edges cross every block: lines behind
// it are hidden all over, and the answers are the same at any thread count.
TEST(SurfaceDepth, ASurfaceOfManyTrianglesHidesAcrossItsSharedEdgesAtAnyThreadCount) {
    constexpr int cells = 40;
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float x = -3.0f + 6.0f * float(i) / cells;
            const float y = -3.0f + 6.0f * float(j) / cells;
            positions.insert(positions.end(), {x, y, -5.0f - 0.2f * std::sin(3.0f * x + y)});
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const uint32_t k = uint32_t(j * (cells + 1) + i);
            indices.insert(indices.end(),
                           {k, k + 1, k + cells + 2, k, k + cells + 2, k + cells + 1});
        }
    const auto answers = [&](std::size_t threads) {
        setThreadCount(threads);
        SurfaceDepth depth(lookingDownZ(), 4 * side, 4 * side);
        depth.addTriangles(positions, indices);
        depth.finish();
        std::vector<bool> hidden;
        for (float x = -2.0f; x <= 2.0f; x += 0.25f)
            for (float y = -2.0f; y <= 2.0f; y += 0.25f)
                hidden.push_back(depth.hides({x, y, -9}, {x + 0.1f, y + 0.2f, -9}));
        return hidden;
    };
    const std::vector<bool> one = answers(1);
    EXPECT_TRUE(std::all_of(one.begin(), one.end(), [](bool h) { return h; }));
    EXPECT_EQ(answers(2), one);
    EXPECT_EQ(answers(8), one);
    setThreadCount(threadCountFromEnvironment());
}

TEST(RemoveHiddenSegments, DropsTheHiddenPairsKeepingTheOrderAndRecountingTheRanges) {
    const SurfaceDepth depth = squareAtFive();
    const std::vector<Vec3f> points{{-0.5f, 0, -8}, {0.5f, 0, -8}, {-0.5f, 0, -4}, {0.5f, 0, -4}};
    // Ranges of two, three and one pairs; a pair naming a point past the points stays.
    std::vector<uint32_t> indices{2, 3, 0, 1, 0, 1, 3, 2, 1, 9, 1, 0};
    LodRangeOffsets ranges{};
    ranges.fill(12);
    ranges[0] = 0;
    ranges[1] = 4;
    ranges[2] = 10;
    EXPECT_EQ(removeHiddenSegments(depth, points.data(), points.size(), indices, ranges), 3u);
    EXPECT_EQ(indices, (std::vector<uint32_t>{2, 3, 3, 2, 1, 9}));
    EXPECT_EQ(ranges[0], 0u);
    EXPECT_EQ(ranges[1], 2u);
    EXPECT_EQ(ranges[2], 6u);
    EXPECT_EQ(ranges[3], 6u);
    EXPECT_EQ(ranges.back(), 6u);
}

TEST(RemoveHiddenSegments, KeepsTheOrderAndTheRangesAcrossBlocksAtAnyThreadCount) {
    const SurfaceDepth depth = squareAtFive();
    // 100,000 pairs over several of the writer's blocks, each pair behind the square or in
    // front of it by a hash, so that every block keeps another share.
    constexpr uint32_t pairs = 100000;
    std::vector<Vec3f> points;
    std::vector<bool> behind;
    for (uint32_t p = 0; p < pairs; ++p) {
        behind.push_back((p * 2654435761u >> 13) % 5 < 2 || (p >= 20000 && p < 40000));
        const float z = behind.back() ? -8.0f : -4.0f;
        points.push_back({-0.5f, 0, z});
        points.push_back({0.5f, 0, z});
    }
    std::vector<uint32_t> all;
    for (uint32_t p = 0; p < pairs; ++p)
        all.insert(all.end(), {2 * p, 2 * p + 1});
    // Starts at a block's edges, an odd one, a run of starts with no pair between, the end.
    LodRangeOffsets starts{};
    starts.fill(2 * pairs);
    const std::vector<uint64_t> chosen{0,     1,     32766, 32768,  32768, 32770,
                                       40000, 80001, 99998, 150000, 199998};
    std::copy(chosen.begin(), chosen.end(), starts.begin());

    std::vector<uint32_t> expected;
    for (uint32_t p = 0; p < pairs; ++p)
        if (!behind[p])
            expected.insert(expected.end(), {2 * p, 2 * p + 1});
    LodRangeOffsets expectedStarts{};
    for (std::size_t r = 0; r < starts.size(); ++r) {
        const uint64_t firstPair = (starts[r] + 1) / 2;
        expectedStarts[r] =
            2 * uint64_t(std::count(behind.begin(),
                                    behind.begin() + std::min<uint64_t>(firstPair, pairs), false));
    }

    for (std::size_t threads : {1, 2, 8}) {
        setThreadCount(threads);
        std::vector<uint32_t> indices = all;
        LodRangeOffsets ranges = starts;
        EXPECT_EQ(removeHiddenSegments(depth, points.data(), points.size(), indices, ranges),
                  uint64_t(std::count(behind.begin(), behind.end(), true)))
            << threads << " threads";
        EXPECT_EQ(indices, expected) << threads << " threads";
        EXPECT_EQ(ranges, expectedStarts) << threads << " threads";
    }
    setThreadCount(threadCountFromEnvironment());
}

TEST(RemoveHiddenSegments, LeavesAListWithNothingHiddenAsItWas) {
    const SurfaceDepth depth = squareAtFive();
    const std::vector<Vec3f> points{{-0.5f, 0, -4}, {0.5f, 0, -4}};
    std::vector<uint32_t> indices{0, 1, 1, 0};
    LodRangeOffsets ranges{};
    ranges.fill(4);
    ranges[0] = 0;
    ranges[1] = 2;
    const LodRangeOffsets before = ranges;
    EXPECT_EQ(removeHiddenSegments(depth, points.data(), points.size(), indices, ranges), 0u);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 1, 0}));
    EXPECT_EQ(ranges, before);
}

} // namespace
} // namespace velloran
