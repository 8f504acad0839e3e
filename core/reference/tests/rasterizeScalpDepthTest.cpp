/*
 * Draws triangles of projected vertices into depth and cover buffers that the caller allocates,
 * and compares the pixels with results worked out by hand or with a second run. Depths start at
 * infinity and cover at 0, so an untouched pixel stays recognisable. Both buffers are row-major,
 * and a second call draws on top of what the first one left.
 */
#include "reference/rasterizeScalpDepth.h"

#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace velloran {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

ProjectedVertices vertices(std::vector<float> x, std::vector<float> y, std::vector<float> depth) {
    ProjectedVertices v;
    // Sized before x is moved from on the next line; afterwards x.size() could no longer be relied
    // on.
    v.valid.assign(x.size(), 1);
    v.x = std::move(x);
    v.y = std::move(y);
    v.depth = std::move(depth);
    return v;
}

TEST(RasterizeScalpDepth, CoversCentresWithTheNearestDepth) {
    // Two triangles over the same pixels at depths 4 and 2; the right edge passes exactly
    // through the centres of column 3.
    const ProjectedVertices v =
        vertices({0.5f, 3.5f, 0.5f, 0.5f, 3.5f, 0.5f}, {0.5f, 0.5f, 3.5f, 0.5f, 0.5f, 3.5f},
                 {4.0f, 4.0f, 4.0f, 2.0f, 2.0f, 2.0f});
    std::vector<float> depth(5 * 5, inf);
    std::vector<uint8_t> cover(5 * 5, 0);
    rasterizeScalpDepth(v, {{0, 1, 2}}, 5, 5, depth, &cover, 2, 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            // Centre (x + 0.5, y + 0.5) is inside when its coordinates add up to at most 4, so x +
            // y <= 3. Pixel (3, 0) has its centre on a corner and still counts.
            const bool inside = x + y <= 3;
            EXPECT_EQ(cover[static_cast<std::size_t>(y * 5 + x)], inside ? 1 : 0) << x << ", " << y;
            EXPECT_EQ(depth[static_cast<std::size_t>(y * 5 + x)], inside ? 4.0f : inf);
        }
    // The nearer triangle is wound the other way and drawn without a cover mask: neither may stop
    // it from replacing depth 4 by 2.
    rasterizeScalpDepth(v, {{3, 5, 4}}, 5, 5, depth, nullptr, 16, 1);
    EXPECT_EQ(depth[0], 2.0f);
    EXPECT_EQ(depth[4 * 5 + 4], inf);
}

TEST(RasterizeScalpDepth, SkipsTrianglesOffTheGridInvalidOrFlat) {
    // The first triangle lies left of x = 0. The second is the line through (1, 1) and (3, 3),
    // which passes through the centres (1.5, 1.5) and (2.5, 2.5), so an inclusive edge test alone
    // would mark them.
    ProjectedVertices v =
        vertices({-5.0f, -1.0f, -3.0f, 1.0f, 2.0f, 3.0f}, {1.0f, 1.0f, 3.0f, 1.0f, 2.0f, 3.0f},
                 std::vector<float>(6, 1.0f));
    std::vector<float> depth(4 * 4, inf);
    std::vector<uint8_t> cover(4 * 4, 0);
    rasterizeScalpDepth(v, {{0, 1, 2}, {3, 4, 5}}, 4, 4, depth, &cover, 4, 1);
    EXPECT_EQ(cover, std::vector<uint8_t>(16, 0));
    ProjectedVertices hidden = vertices({0, 4, 0}, {0, 0, 4}, {1, 1, 1});
    // One invalid corner drops the whole triangle, which would otherwise cover the centres with x
    // + y <= 3.
    hidden.valid[1] = 0;
    rasterizeScalpDepth(hidden, {{0, 1, 2}}, 4, 4, depth, &cover, 4, 1);
    EXPECT_EQ(cover, std::vector<uint8_t>(16, 0));
}

TEST(RasterizeScalpDepth, DepthIsPerspectiveCorrect) {
    const ProjectedVertices v =
        vertices({0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 10.0f}, {1.0f, 3.0f, 1.0f});
    std::vector<float> depth(10 * 10, inf);
    // The expected depth is about 1.579; interpolating the depth itself would give 0.45 x 1 + 0.55
    // x 3 = 2.1.
    rasterizeScalpDepth(v, {{0, 1, 2}}, 10, 10, depth, nullptr, 4, 1);
    // At x = 5.5 the weight of the far corner is 0.55: 1 / (0.45 / 1 + 0.55 / 3).
    EXPECT_NEAR(depth[0 * 10 + 5], 1.0f / (0.45f / 1.0f + 0.55f / 3.0f), 1e-5);
}

TEST(ConcurrentRasterizeScalpDepth, BandsGiveTheSameRaster) {
    std::mt19937 random(6);
    std::uniform_real_distribution<float> pos(-10.0f, 90.0f), z(1.0f, 5.0f);
    ProjectedVertices v;
    std::vector<std::array<int32_t, 3>> triangles;
    // A strip of 298 triangles from positions reaching past all four borders, with every 17th
    // vertex invalid.
    for (int i = 0; i < 300; ++i) {
        v.x.push_back(pos(random));
        v.y.push_back(pos(random));
        v.depth.push_back(z(random));
        v.valid.push_back(i % 17 != 0);
        if (i >= 2)
            triangles.push_back({i - 2, i - 1, i});
    }
    std::vector<float> whole(80 * 70, inf), banded(80 * 70, inf);
    std::vector<uint8_t> wholeCover(80 * 70, 0), bandedCover(80 * 70, 0);
    setThreadCount(1);
    rasterizeScalpDepth(v, triangles, 80, 70, whole, &wholeCover, 70, 1);
    setThreadCount(0);
    // 70 rows in steps of 16 leave a last part of 6. Triangles cross the seams, and the rasters
    // must still match bit for bit.
    rasterizeScalpDepth(v, triangles, 80, 70, banded, &bandedCover, 16, 1);
    EXPECT_EQ(banded, whole);
    EXPECT_EQ(bandedCover, wholeCover);
}

} // namespace
} // namespace velloran
