#include "operators/interpolate/BindingReuse.h"

#include "mesh/PointIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace velloran {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// What findReuse asked of the changed points' index for each root before the box prefilter.
bool nearestBeyond(const PointIndex& index, const Vec3f& p, float r2) {
    float nearest2 = 0.0f;
    index.nearest(p, &nearest2);
    return nearest2 > r2;
}

struct Chunk {
    std::vector<Vec3f> roots;
    std::vector<float> radii2;
};

// Every root answers as the index's nearest distance does, from the changed points near the
// chunk's box at its largest radius, and near its own point at its own radius (where each
// point left out is one that only just lies beyond). NaN radii are not asked: findReuse asks
// the index for them.
void expectSameAnswers(const std::vector<Vec3f>& changed, const Chunk& chunk) {
    const PointIndex index(changed);
    Vec3f low = chunk.roots[0];
    Vec3f high = chunk.roots[0];
    for (const Vec3f& p : chunk.roots) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    float widest = 0.0f;
    for (const float r2 : chunk.radii2)
        widest = std::isnan(r2) ? widest : std::max(widest, r2);
    const detail::NearChanges near = detail::changesNear(changed, low, high, widest);
    for (std::size_t s = 0; s < chunk.roots.size(); ++s) {
        const Vec3f& p = chunk.roots[s];
        const float r2 = chunk.radii2[s];
        if (std::isnan(r2))
            continue;
        const bool expected = nearestBeyond(index, p, r2);
        ASSERT_EQ(detail::beyondChanges(near, p, r2), expected)
            << "root " << s << " at " << p.x << " " << p.y << " " << p.z << ", r2 " << r2;
        ASSERT_EQ(detail::beyondChanges(detail::changesNear(changed, p, p, r2), p, r2), expected)
            << "root " << s << " alone at " << p.x << " " << p.y << " " << p.z << ", r2 " << r2;
    }
}

// Each root's radius also at its exact nearest squared distance and one step either side, where
// a bound that is not exact to the bit would answer otherwise.
Chunk withTies(const std::vector<Vec3f>& changed, const std::vector<Vec3f>& roots) {
    const PointIndex index(changed);
    Chunk chunk;
    for (const Vec3f& p : roots) {
        float nearest2 = 0.0f;
        index.nearest(p, &nearest2);
        for (const float r2 : {nearest2, std::nextafter(nearest2, 0.0f),
                               std::nextafter(nearest2, inf), nearest2 * 0.25f, nearest2 * 4.0f}) {
            chunk.roots.push_back(p);
            chunk.radii2.push_back(r2);
        }
    }
    return chunk;
}

TEST(BindingReuse, NearChangesAnswerAsTheNearestChangedPointOnRandomChunks) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Vec3f> changed;
    for (int k = 0; k < 170; ++k)
        changed.push_back({10.0f * unit(random), 10.0f * unit(random), 10.0f * unit(random)});
    // Chunks from a point's size to the whole cloud's, some around a changed point.
    for (const float size : {0.0f, 0.05f, 0.5f, 3.0f, 20.0f})
        for (int c = 0; c < 8; ++c) {
            SCOPED_TRACE(testing::Message() << "size " << size << ", chunk " << c);
            const Vec3f centre =
                c % 2 == 0 ? changed[std::size_t(c)]
                           : Vec3f{8.0f * unit(random), 8.0f * unit(random), 8.0f * unit(random)};
            std::vector<Vec3f> roots;
            for (int r = 0; r < 40; ++r)
                roots.push_back(
                    centre + Vec3f{size * unit(random), size * unit(random), size * unit(random)});
            expectSameAnswers(changed, withTies(changed, roots));
        }
}

TEST(BindingReuse, NearChangesAnswerAsTheNearestChangedPointInEdgeCases) {
    const std::vector<Vec3f> grid = {{0.0f, 0.0f, 0.0f},
                                     {1.0f, 0.0f, 0.0f},
                                     {0.0f, 1.0f, 0.0f},
                                     {5.0f, 5.0f, 5.0f},
                                     {-3.0f, 0.5f, 2.0f}};
    struct Case {
        const char* name;
        std::vector<Vec3f> changed;
        std::vector<Vec3f> roots;
    };
    const Case cases[] = {
        {"roots on changed points and on the box's faces",
         grid,
         {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}}},
        {"one changed point far away",
         {{100.0f, -40.0f, 7.0f}},
         {{0.0f, 0.0f, 0.0f}, {0.25f, 0.5f, 0.0f}}},
        {"a changed point with NaN, the rest beyond the box",
         {{nan, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}},
         {{0.0f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}}},
        {"only a changed point with NaN", {{5.0f, nan, 0.0f}}, {{0.0f, 0.0f, 0.0f}}},
        {"changed points at infinity",
         {{inf, 0.0f, 0.0f}, {-inf, inf, 0.0f}, {2.0f, 0.0f, 0.0f}},
         {{0.0f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.0f}}},
        {"roots beyond the changed points' box",
         grid,
         {{-20.0f, -20.0f, -20.0f}, {30.0f, 2.0f, -1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chunk chunk = withTies(c.changed, c.roots);
        for (const Vec3f& p : c.roots)
            for (const float r2 : {0.0f, inf}) {
                chunk.roots.push_back(p);
                chunk.radii2.push_back(r2);
            }
        expectSameAnswers(c.changed, chunk);
    }
}

} // namespace
} // namespace velloran
