#include "mesh/RaysFromPoint.h"

#include "mesh/ScalpBvh.h"
#include "mesh/ScalpMesh.h"
#include "mesh/detail/EightLaneEntries.h"
#include "mesh/detail/rayWalk.h"
#include "mesh/triangleQueries.h"

#include "mesh/tests/flatGrid.h"
#include "mesh/tests/infinity.h"
#include "mesh/tests/invalidArgumentMessage.h"
#include "mesh/tests/testRays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace velloran {
namespace {

using testkit::inf;
using testkit::makeGrid;
using testkit::nearestByBruteForce;
using testkit::TestRandom;

constexpr float noNumber = std::numeric_limits<float>::quiet_NaN();

TEST(RaysFromPoint, MayHitWithinAtTheHorizonTheLimitAndOnBadInput) {
    // The 24 x 24 grid at z = 0; rays from 5 above its middle.
    const ScalpMesh grid = makeGrid(24);
    const ScalpMesh single({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    const ScalpMesh empty;
    const Vec3f above{12, 12, 5};
    const Vec3f up{0, 0, 1}, down{0, 0, -1};
    struct Case {
        const char* what;
        const ScalpMesh* mesh;
        Vec3f origin, axis;
        float least, longest, maxDistance;
        bool mayHit;
    };
    const Case cases[] = {
        {"rays upwards", &grid, above, up, 0.0f, 1.0f, 100.0f, false},
        {"rays dipping far enough", &grid, above, up, -0.1f, 1.0f, 100.0f, true},
        {"rays dipping too little", &grid, above, up, -0.04f, 1.0f, 100.0f, false},
        {"rays downwards", &grid, above, down, 0.5f, 1.0f, 100.0f, true},
        {"the grid beyond the limit", &grid, above, down, 0.5f, 1.0f, 4.9f, false},
        {"the grid beyond the longest ray", &grid, above, down, 0.5f, 0.9f, 5.1f, false},
        {"the grid exactly at the limit", &grid, above, down, 0.5f, 1.0f, 5.0f, true},
        {"the grid just past the limit", &grid, above, down, 0.5f, 1.0f, std::nextafter(5.0f, inf),
         true},
        {"a NaN axis", &grid, above, {noNumber, 0, 1}, 0.0f, 1.0f, 100.0f, true},
        {"a NaN least", &grid, above, up, noNumber, 1.0f, 100.0f, true},
        {"a NaN longest", &grid, above, up, 0.0f, noNumber, 100.0f, true},
        {"a NaN limit", &grid, above, up, 0.0f, 1.0f, noNumber, true},
        {"a NaN origin", &grid, {noNumber, 12, 5}, up, 0.0f, 1.0f, 100.0f, true},
        {"a far origin", &grid, {12, 12, 5e6f}, up, 0.0f, 1.0f, 100.0f, true},
        {"a tree of one leaf", &single, {0.2f, 0.2f, 5}, up, 0.0f, 1.0f, 100.0f, true},
        {"no triangles", &empty, above, up, 0.0f, 1.0f, 100.0f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaysFromPoint(*c.mesh, c.origin)
                      .mayHitWithin(c.axis, c.least, c.longest, c.maxDistance),
                  c.mayHit)
            << c.what;
    // The ray straight down hits at exactly 5: not within 5, within the next float.
    const RaysFromPoint fromAbove(grid, above);
    EXPECT_FALSE(fromAbove.hitsWithin(down, 5.0f));
    EXPECT_TRUE(fromAbove.hitsWithin(down, std::nextafter(5.0f, inf)));
}

// Origins on and above points of the mesh and around it, up to 4 away.
std::vector<Vec3f> originsOnAndAround(const ScalpMesh& mesh, TestRandom& random) {
    const auto& points = mesh.points();
    std::vector<Vec3f> origins;
    for (std::size_t i = 0; i < points.size(); i += points.size() / 6 + 1) {
        origins.push_back(points[i] * 1.002f);
        origins.push_back(points[i] + Vec3f{0, 0, 1e-3f});
    }
    for (int i = 0; i < 6; ++i)
        origins.push_back(
            Vec3f{random.between(-1, 1), random.between(-1, 1), random.between(-1, 1)} * 4.0f);
    return origins;
}

// Origins on, above, beside and far from each mesh, axes along and across the tree's boxes,
// limits short and long: where mayHitWithin is false, no ray it covers hits, by every triangle
// tested and by hitsWithin. Both answers occur, so the check is not empty.
TEST(RaysFromPoint, NoCoveredRayHitsWhereMayHitWithinIsFalse) {
    int culled = 0, kept = 0;
    testkit::forRayMeshesAtThreadCounts([&](const std::string& what, const ScalpMesh& mesh, bool) {
        SCOPED_TRACE(what);
        TestRandom random(11);
        const std::vector<Vec3f> origins = originsOnAndAround(mesh, random);
        const Vec3f axes[] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, normalized(Vec3f{1, 2, -2})};
        for (const Vec3f& origin : origins)
            for (const Vec3f& axis : axes)
                for (const float least : {-0.2f, 0.0f, 0.4f})
                    for (const float maxDistance : {0.05f, 0.6f, 3.0f}) {
                        const RaysFromPoint rays(mesh, origin);
                        if (rays.mayHitWithin(axis, least, 1.0f, maxDistance)) {
                            ++kept;
                            continue;
                        }
                        ++culled;
                        for (int k = 0; k < 16; ++k) {
                            Vec3f d{random.between(-1, 1), random.between(-1, 1),
                                    random.between(-1, 1)};
                            d = normalized(d) * random.between(0.2f, 1.0f);
                            if (dot(d, axis) < least)
                                d = d - axis * (2.0f * dot(d, axis));
                            if (!(dot(d, axis) >= least && length(d) <= 1.0f))
                                continue;
                            ASSERT_FALSE(rays.hitsWithin(d, maxDistance));
                            ASSERT_GE(nearestByBruteForce(mesh, {origin, d}), maxDistance);
                        }
                    }
    });
    EXPECT_GT(culled, 0);
    EXPECT_GT(kept, 0);
}

// Rays cast together answer as each cast alone: from on, above, beside and far from each mesh and
// from a NaN origin, directions of every kind (zero, tiny, NaN and infinite parts,
// along the axes) mixed with rays all around in one call, some skipped, limits short and long.
// Both answers occur, so the check is not empty.
TEST(RaysFromPoint, RaysCastTogetherAnswerAsEachAlone) {
    int hits = 0, misses = 0;
    testkit::forRayMeshesAtThreadCounts([&](const std::string& what, const ScalpMesh& mesh, bool) {
        SCOPED_TRACE(what);
        TestRandom random(17);
        std::vector<Vec3f> origins = originsOnAndAround(mesh, random);
        origins.push_back({noNumber, 0, 0});
        std::vector<Vec3f> kinds;
        for (const testkit::TestRay& r : testkit::raysOfEveryKind(mesh, 24, 5))
            kinds.push_back(r.direction);
        for (const Vec3f& origin : origins) {
            std::vector<Vec3f> directions = kinds;
            while (directions.size() < 64)
                directions.push_back(
                    Vec3f{random.between(-1, 1), random.between(-1, 1), random.between(-1, 1)} *
                    random.between(0.1f, 2.0f));
            const RaysFromPoint rays(mesh, origin);
            for (const float maxDistance : {0.3f, 5.0f})
                for (const uint64_t skipped : {uint64_t{0}, uint64_t{0x5555'0000'ffff'0f0f}})
                    for (const std::size_t count : {std::size_t{64}, std::size_t{13}}) {
                        const uint64_t together = rays.hitsWithinEach(
                            std::span(directions.data(), count), maxDistance, skipped);
                        for (std::size_t i = 0; i < count; ++i) {
                            const bool alone =
                                !(skipped >> i & 1) && rays.hitsWithin(directions[i], maxDistance);
                            ASSERT_EQ(together >> i & 1, alone ? 1u : 0u)
                                << "direction " << i << " (" << directions[i].x << ", "
                                << directions[i].y << ", " << directions[i].z << ") from ("
                                << origin.x << ", " << origin.y << ", " << origin.z << ") within "
                                << maxDistance;
                            (alone ? hits : misses) += 1;
                        }
                        if (count < 64) {
                            EXPECT_EQ(together >> count, 0u);
                        }
                    }
        }
    });
    EXPECT_GT(hits, 0);
    EXPECT_GT(misses, 0);
    const ScalpMesh grid = makeGrid(4);
    const std::vector<Vec3f> tooMany(65, Vec3f{0, 0, -1});
    EXPECT_EQ(testkit::invalidArgumentMessage([&] {
                  (void)RaysFromPoint(grid, {2, 2, 1}).hitsWithinEach(tooMany, 10.0f);
              }),
              "at most 64 directions are cast at once");
    EXPECT_EQ(RaysFromPoint(grid, {2, 2, 1}).hitsWithinEach({}, 10.0f), 0u);
}

// The eight-lane slab test gives wideEntries' bits on every wide node of a tree, for rays of
// every kind (zero, NaN and infinite parts, along the axes) and limits short, long and none.
TEST(RaysFromPoint, EightLanesEnterTheSlotsOfFourLanes) {
    const ScalpMesh mesh = testkit::makeBumpySphere(30, 40);
    const ScalpMesh::FittedBvh& tree = mesh.bvh();
    ASSERT_FALSE(tree.packed.wide.empty());
    for (const testkit::TestRay& r : testkit::raysOfEveryKind(mesh, 300, 9)) {
        const detail::SlabRay ray(r.origin, r.direction, length(r.direction),
                                  queryMargin(tree.scale, r.origin));
        for (const float reach : {0.05f, 1.0f, inf}) {
            const detail::EightLaneEntries eight(ray, reach);
            for (const detail::WideNode& node : tree.packed.wide)
                ASSERT_EQ(eight(node), detail::wideEntries(node, ray, reach, nullptr))
                    << r.origin.x << " " << r.direction.x << " " << reach;
        }
    }
}

} // namespace
} // namespace velloran
