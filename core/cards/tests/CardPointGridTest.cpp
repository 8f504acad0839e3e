#include "cards/CardPointGrid.h"

#include "cardFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace velloran {
namespace {

using namespace fixtures;

// Points in [-1, 1]^3, a quarter of them on multiples of 0.25 (cell corners for the cell sizes
// below) and some exact repeats.
std::vector<Vec3f> cloud(std::size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> any(-1.0f, 1.0f);
    std::uniform_int_distribution<int> corner(-4, 4);
    std::vector<Vec3f> points;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 4 == 1)
            points.push_back({0.25f * static_cast<float>(corner(random)),
                              0.25f * static_cast<float>(corner(random)), any(random)});
        else if (i % 9 == 8)
            points.push_back(points[i / 2]);
        else
            points.push_back({any(random), any(random), any(random)});
    }
    return points;
}

std::vector<Vec3f> withFarPoints(std::vector<Vec3f> points) {
    points.push_back({-5000.0f, 0.0f, 0.0f});
    points.push_back({0.0f, 3000.0f, -4000.0f});
    return points;
}

// Repeats of a point share its cell, where the lower index comes first: the scan's rule.
CardPointGrid::Match scanNearest(const std::vector<Vec3f>& points, const Vec3f& p, float r) {
    CardPointGrid::Match best{-1, r};
    float bestSquared = r * r;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float d = lengthSquared(points[i] - p);
        if (d < bestSquared) {
            bestSquared = d;
            best = {static_cast<int64_t>(i), std::sqrt(d)};
        }
    }
    return best;
}

std::vector<uint64_t> scanWithin(const std::vector<Vec3f>& points, const Vec3f& p, float r) {
    std::vector<uint64_t> found;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (lengthSquared(points[i] - p) <= r * r)
            found.push_back(i);
    return found;
}

TEST(CardPointGrid, QueriesFindWhatAScanOfEveryPointFinds) {
    struct Case {
        float cell;
        float radius;
    };
    // Radius 0 finds nothing nearer and, within, exactly the points at the query.
    const Case cases[] = {{0.25f, 0.1f}, {0.25f, 0.25f}, {0.1f, 0.35f}, {1.0f, 0.05f},
                          {0.05f, 0.3f}, {0.5f, 1.5f},   {0.25f, 0.0f}};
    const std::vector<Vec3f> compact = cloud(600, 7);
    // Two far-off points make the cells' box too large for a table of places.
    const std::vector<Vec3f> spread = withFarPoints(compact);
    const std::vector<Vec3f> queries = cloud(200, 11);
    for (const Case& c : cases)
        for (const std::vector<Vec3f>* set :
             std::vector<const std::vector<Vec3f>*>{&compact, &spread}) {
            const std::vector<Vec3f>& points = *set;
            SCOPED_TRACE(testing::Message() << "cell " << c.cell << " radius " << c.radius
                                            << (set == &spread ? " spread" : ""));
            const CardPointGrid grid(points, c.cell);
            for (std::size_t q = 0; q < queries.size(); ++q) {
                // Half the queries sit exactly on a point of the grid.
                const Vec3f p = q % 2 == 0 ? queries[q] : points[q];
                const CardPointGrid::Match found = grid.nearest(p, c.radius);
                const CardPointGrid::Match expected = scanNearest(points, p, c.radius);
                ASSERT_EQ(found.index, expected.index) << q;
                EXPECT_EQ(found.distance, expected.distance) << q;
                std::vector<uint64_t> within = grid.within(p, c.radius);
                std::sort(within.begin(), within.end());
                ASSERT_EQ(within, scanWithin(points, p, c.radius)) << q;
            }
        }
}

// The rule itself: of the points below the radius, the least distance, then the first in
// visiting order (cell z, y, x, then index; cells as the grid places them).
CardPointGrid::Match firstInVisitingOrder(const std::vector<Vec3f>& points, float cell,
                                          const Vec3f& p, float r) {
    const auto cellOf = [&](const Vec3f& v) {
        const auto axis = [&](float c) {
            return std::clamp<double>(std::floor(c / cell), -2147483648.0, 2147483647.0);
        };
        return std::array<double, 3>{axis(v.z), axis(v.y), axis(v.x)};
    };
    CardPointGrid::Match best{-1, r};
    float bestSquared = r * r;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float d = lengthSquared(points[i] - p);
        const bool tie = d == bestSquared && best.index >= 0 &&
                         cellOf(points[i]) < cellOf(points[static_cast<std::size_t>(best.index)]);
        if (d < bestSquared || tie) {
            bestSquared = d;
            best = {static_cast<int64_t>(i), std::sqrt(d)};
        }
    }
    return best;
}

TEST(CardPointGrid, NearestTakesTheFirstInVisitingOrderAmongEqualDistances) {
    // A lattice of half steps, each point twice, so that queries on the lattice and halfway
    // between find many points at one distance across cells; far-off points, and none at all.
    std::vector<Vec3f> lattice;
    for (int z = -2; z <= 2; ++z)
        for (int y = -2; y <= 2; ++y)
            for (int x = -2; x <= 2; ++x)
                lattice.push_back(0.5f * Vec3f{static_cast<float>(x), static_cast<float>(y),
                                               static_cast<float>(z)});
    const std::size_t once = lattice.size();
    for (std::size_t i = 0; i < once; ++i)
        lattice.push_back(lattice[once - 1 - i]);
    const std::vector<Vec3f> spread = withFarPoints(lattice);
    std::vector<Vec3f> queries{{-5000.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 9.0f}, {2.0f, 2.0f, 2.0f}};
    for (int z = -5; z <= 5; ++z)
        for (int y = -5; y <= 5; ++y)
            for (int x = -5; x <= 5; ++x)
                queries.push_back(0.25f * Vec3f{static_cast<float>(x), static_cast<float>(y),
                                                static_cast<float>(z)});
    struct Case {
        float cell;
        float radius;
    };
    const Case cases[] = {{0.5f, 0.5f},  {0.5f, 0.51f}, {0.25f, 0.8f},
                          {1.0f, 0.36f}, {0.3f, 2.0f},  {0.5f, 0.0f}};
    const std::vector<Vec3f> empty;
    for (const Case& c : cases)
        for (const std::vector<Vec3f>* set :
             std::vector<const std::vector<Vec3f>*>{&lattice, &spread, &empty}) {
            SCOPED_TRACE(testing::Message() << "cell " << c.cell << " radius " << c.radius
                                            << " points " << set->size());
            const CardPointGrid grid(*set, c.cell);
            for (const Vec3f& q : queries) {
                const CardPointGrid::Match found = grid.nearest(q, c.radius);
                const CardPointGrid::Match expected =
                    firstInVisitingOrder(*set, grid.cellSize(), q, c.radius);
                ASSERT_EQ(found.index, expected.index) << q;
                EXPECT_EQ(found.distance, expected.distance) << q;
            }
        }
}

TEST(CardPointGrid, VisitsCellsZThenYThenXAndTheFirstFoundWinsATie) {
    // Four points at distance 1 from the middle of cell (0, 0, 0), in four other cells, and
    // (the second time) one far off, which keeps the cells out of a table of places.
    std::vector<Vec3f> points{{0.5f, 0.5f, 1.5f},   // z + 1
                              {1.5f, 0.5f, 0.5f},   // x + 1
                              {-0.5f, 0.5f, 0.5f},  // x - 1
                              {0.5f, 0.5f, -0.5f}}; // z - 1
    for (int pass = 0; pass < 2; ++pass) {
        const CardPointGrid grid(points, 1.0f);
        const Vec3f middle{0.5f, 0.5f, 0.5f};
        const CardPointGrid::Match m = grid.nearest(middle, 1.5f);
        EXPECT_EQ(m.index, 3) << pass;
        EXPECT_FLOAT_EQ(m.distance, 1.0f);
        EXPECT_EQ(grid.within(middle, 1.0f), (std::vector<uint64_t>{3, 2, 1, 0})) << pass;
        points.push_back({0.0f, 1e6f, 0.0f});
    }
}

TEST(CardPointGrid, NearestNeedsLessThanTheRadiusAndWithinTakesItsEdge) {
    const std::vector<Vec3f> points{{1.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}};
    const CardPointGrid grid(points, 0.5f);
    const CardPointGrid::Match none = grid.nearest({}, 1.0f);
    EXPECT_EQ(none.index, -1);
    EXPECT_EQ(none.distance, 1.0f);
    EXPECT_EQ(grid.nearest({}, 1.0001f).index, 0);
    EXPECT_EQ(grid.within({}, 1.0f), std::vector<uint64_t>{0});
    EXPECT_EQ(grid.within({}, 2.0f), (std::vector<uint64_t>{0, 1}));
}

TEST(CardPointGrid, QueriesBeyondTheOccupiedCellsFindNothing) {
    // A lattice of 2 x 5 x 5 cells: many rows, so queries read the table of places.
    std::vector<Vec3f> lattice;
    for (int z = 0; z < 5; ++z)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 2; ++x)
                lattice.push_back({x + 0.5f, y + 0.5f, z + 0.5f});
    const CardPointGrid grid(lattice, 1.0f);
    // Past either end along x in the first and the last row, and past the other axes.
    for (const Vec3f& far :
         {Vec3f{-2.5f, 0.5f, 0.5f}, Vec3f{4.5f, 4.5f, 4.5f}, Vec3f{0.5f, -2.5f, 0.5f},
          Vec3f{0.5f, 7.5f, 0.5f}, Vec3f{0.5f, 0.5f, -2.5f}, Vec3f{0.5f, 0.5f, 7.5f}}) {
        EXPECT_EQ(grid.nearest(far, 1.0f).index, -1) << far;
        EXPECT_TRUE(grid.within(far, 1.0f).empty()) << far;
    }
    EXPECT_EQ(grid.nearest({2.4f, 4.5f, 4.5f}, 1.0f).index, 49) << "just within reach";
}

TEST(CardPointGrid, BrokenInputsGiveDefinedAnswers) {
    const std::vector<Vec3f> points{{0.0f, 0.0f, 0.0f},
                                    {kNaN, 0.0f, 0.0f},
                                    {1e30f, 0.0f, 0.0f},
                                    {-1e30f, 5.0f, 0.0f},
                                    {1e12f, 0.0f, 0.0f}};
    const CardPointGrid grid(points, 1e-6f);
    // Far-flung cells and a huge radius: every finite point, without visiting every place.
    std::vector<uint64_t> all = grid.within({}, 1e31f);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<uint64_t>{0, 2, 3, 4}));
    EXPECT_EQ(grid.nearest({1e30f, 0.0f, 0.0f}, 1.0f).index, 2);
    EXPECT_EQ(grid.nearest({1e12f, 0.0f, 0.0f}, 1.0f).index, 4) << "beyond 32-bit cells";
    EXPECT_EQ(grid.nearest({2e12f, 0.0f, 0.0f}, 1e11f).index, -1);
    EXPECT_EQ(grid.nearest({kNaN, 0.0f, 0.0f}, 1.0f).index, -1);
    EXPECT_TRUE(grid.within({kNaN, kNaN, kNaN}, 1e31f).empty());
    for (float radius : {-1.0f, kNaN}) {
        EXPECT_EQ(grid.nearest({}, radius).index, -1) << radius;
        EXPECT_TRUE(grid.within({}, radius).empty()) << radius;
    }
    for (float cell : {0.0f, -2.0f, kNaN})
        EXPECT_EQ(CardPointGrid(points, cell).cellSize(), 1e-6f) << cell;
    EXPECT_EQ(CardPointGrid({}, 1.0f).nearest({}, 1.0f).index, -1);
}

} // namespace
} // namespace velloran
