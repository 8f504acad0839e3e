/*
 * Runs brush dabs on guide hierarchies and checks which guides change, what is counted and
 * recorded, and that the outcome is the same whichever way it is computed. A dab picks its
 * targets, prunes them by a sphere or by a reach callback, weighs what is left and edits the
 * hierarchy in place. A GuideDabCache may be carried from one dab to the next; erasing guides
 * makes it invalid and the next dab rebuilds it. The last test holds all cache, callback and
 * thread combinations to one bit-exact result.
 */
#include "brush/guideDab.h"

#include "brush/BrushToolSettings.h"
#include "brush/GuideDabCache.h"
#include "brush/sphereReachesBox.h"
#include "guides/GuideHierarchy.h"
#include "mesh/ScalpMesh.h"
#include "strands/parallelFor.h"

#include "brushFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace velloran {
namespace {

using brushtest::dabAt;
using brushtest::flatPlane;
using brushtest::unitSphere;

// side x side upright guides of 5 points on the plane in group "primary", one locked child
// per guide of the first row in "children".
GuideHierarchy gridOfGuides(const ScalpMesh& plane, int side) {
    GuideHierarchy guides;
    const uint32_t primary = guides.addGroup("primary", 0);
    const uint32_t children = guides.addGroup("children", primary);
    for (int a = 0; a < side; ++a)
        for (int b = 0; b < side; ++b) {
            // The grid runs from -0.9 to 0.9 on both axes, so side must be at least 2 or the
            // division is by zero. Side 4 puts neighbours 0.6 apart and side 7 puts them 0.3
            // apart, which the radii in the tests rely on.
            const float x = -0.9f + 1.8f * static_cast<float>(a) / static_cast<float>(side - 1);
            const float z = -0.9f + 1.8f * static_cast<float>(b) / static_cast<float>(side - 1);
            std::vector<Vec3f> points;
            for (int i = 0; i < 5; ++i)
                points.push_back({x, 0.1f * static_cast<float>(i), z});
            const uint64_t id = guides.addGuide(primary, points, TubeSpec{});
            // The child is locked and lies exactly on its parent, so a dab that reaches the parent
            // reaches the child as well and only the lock keeps it from being counted.
            if (a == 0)
                guides.lockGuide(guides.addChildGuide(children, id, points));
        }
    guides.refresh(&plane);
    return guides;
}

BrushParams combBrush() {
    BrushParams brush;
    brush.mode = BrushMode::comb;
    brush.worldRadius = 0.5f;
    brush.falloff.hardness = 0.5f;
    brush.collide = false;
    return brush;
}

std::vector<std::vector<Vec3f>> allPoints(const GuideHierarchy& guides) {
    std::vector<std::vector<Vec3f>> points;
    for (const HierarchyGuide& guide : guides.guides)
        points.push_back(guide.points);
    return points;
}

TEST(guideDab, CombsTheGuidesInReachAndRecordsThem) {
    const auto plane = flatPlane();
    GuideHierarchy guides = gridOfGuides(*plane, 7);
    const auto before = allPoints(guides);
    GuideDabInput dab = dabAt({0, 0.3f, 0}, {0.05f, 0, 0});
    TouchedSet touched, record;
    GuideDabCache cache;
    // The sets are given in the order touched, skip, record: the first and last are filled by the
    // dab, the middle one is only consulted.
    const int64_t count =
        guideDab(guides, plane.get(), combBrush(), dab, &cache, {&touched, nullptr, &record});
    EXPECT_GT(count, 0);
    EXPECT_EQ(touched.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(record, touched);
    for (const HierarchyGuide& guide : guides.guides) {
        // Each guide is upright with a point at y = 0.3, the height of the dab, so its nearest
        // distance to the centre equals the distance of its root from the origin. Combing leaves
        // the first point in place, so this still holds after the dab.
        const bool near = length(guide.points[0] - Vec3f{0, 0, 0}) < 0.5f;
        EXPECT_EQ(touched.count(guide.id) == 1, near && guide.parent == 0) << guide.id;
    }

    // The same dab skipping those guides changes nothing and leaves the sets alone.
    const auto combed = allPoints(guides);
    // A copy is needed here: touched is passed as the output again, and the set used for skipping
    // must not be the one being filled.
    const TouchedSet skip = touched;
    EXPECT_EQ(guideDab(guides, plane.get(), combBrush(), dab, &cache, {&touched, &skip, &record}),
              0);
    EXPECT_EQ(touched, skip);
    EXPECT_EQ(allPoints(guides), combed);
    EXPECT_NE(combed, before);
}

TEST(guideDab, ADabChangingNothingReturnsZero) {
    const auto plane = flatPlane();
    GuideHierarchy guides = gridOfGuides(*plane, 4);
    const uint64_t hash = guides.hash();
    // The set starts with an id of its own to show that a dab adds to it and does not clear it
    // first.
    TouchedSet touched{99};
    GuideDabInput dab = dabAt({5, 5, 5}, {0.1f, 0, 0});
    EXPECT_EQ(guideDab(guides, plane.get(), combBrush(), dab, nullptr, {&touched}), 0);
    EXPECT_EQ(touched, TouchedSet{99});
    EXPECT_EQ(guides.hash(), hash);
}

TEST(guideDab, AWeightCallbackReachesEveryTargetUnlessAReachCallbackSaysNo) {
    const auto plane = flatPlane();
    BrushParams paint = combBrush();
    paint.mode = BrushMode::paint;
    paint.attribute = "clump";
    GuideDabInput dab = dabAt({0, 0.3f, 0}, {});
    // A constant weight has no known extent, so no guide can be ruled out by distance.
    dab.weight = [](const Vec3f&) { return 1.0f; };
    {
        GuideHierarchy guides = gridOfGuides(*plane, 4);
        // Four by four primary guides make 16; the four locked children are not counted although
        // the weight is 1 everywhere.
        EXPECT_EQ(guideDab(guides, plane.get(), paint, dab, nullptr, {}), 16) << "no pruning";
    }
    // The callback gets the low and high corner of a box and answers whether the brush can touch
    // it. Saying no must win over the weight of 1, both with and without a cache.
    dab.reach = [](const Vec3f&, const Vec3f&) { return false; };
    // The loop owns the heap cache and deletes it at the end of its turn; for the first turn the
    // pointer is null and delete does nothing.
    for (GuideDabCache* cache : {static_cast<GuideDabCache*>(nullptr), new GuideDabCache}) {
        GuideHierarchy guides = gridOfGuides(*plane, 4);
        EXPECT_EQ(guideDab(guides, plane.get(), paint, dab, cache, {}), 0);
        delete cache;
    }
    // A reach callback without a weight callback is not used: the sphere prunes.
    GuideHierarchy guides = gridOfGuides(*plane, 4);
    // This dab sits on the corner guide, and the next guides are 0.6 away with a radius of 0.5, so
    // the sphere alone leaves one. Had the reach callback been used, the count would be 0.
    GuideDabInput sphereOnly = dabAt({-0.9f, 0.2f, -0.9f}, {});
    sphereOnly.reach = [](const Vec3f&, const Vec3f&) { return false; };
    EXPECT_EQ(guideDab(guides, plane.get(), paint, sphereOnly, nullptr, {}), 1);
}

TEST(guideDab, PointwisePaintStartsFromZero) {
    const auto plane = flatPlane();
    GuideHierarchy guides = gridOfGuides(*plane, 4);
    BrushParams paint = combBrush();
    paint.mode = BrushMode::paint;
    paint.pointwise = true;
    paint.attribute = "density";
    paint.value = 2.0f;
    // With full hardness the weight does not fall off inside the radius of 0.5. The guide is 0.4
    // high and the dab sits at its root, so all five points get the full value.
    paint.falloff.hardness = 1.0f;
    GuideDabInput dab = dabAt({-0.9f, 0.0f, -0.9f}, {});
    ASSERT_EQ(guideDab(guides, plane.get(), paint, dab, nullptr, {}), 1);
    const HierarchyGuide& first = guides.guides[0];
    // The guide had no "density" before, so the attribute is created with one entry per point, and
    // each goes from 0 to 2.
    EXPECT_EQ(first.pointAttributes.at("density"), std::vector<float>(5, 2.0f));
}

TEST(guideDab, ErasedGuidesGoWithTheirChildrenAndTheCacheRebuilds) {
    const auto plane = flatPlane();
    GuideHierarchy guides = gridOfGuides(*plane, 4);
    BrushParams erase = combBrush();
    erase.mode = BrushMode::erase;
    erase.worldRadius = 0.2f;
    erase.falloff.hardness = 1.0f;
    GuideDabCache cache;
    const uint64_t first = guides.guides[0].id;
    const std::size_t before = guides.guides.size();
    GuideDabInput dab = dabAt({-0.9f, 0.1f, -0.9f}, {});
    // The count covers the guide that was hit and not the child that goes with it, so 1 is
    // returned while two guides disappear.
    EXPECT_EQ(guideDab(guides, plane.get(), erase, dab, &cache, {}), 1);
    EXPECT_EQ(guides.guide(first), nullptr);
    EXPECT_EQ(guides.guides.size(), before - 2) << "its locked child too";
    EXPECT_FALSE(cache.valid);
    const GuideDabInput away = dabAt({5, 5, 5}, {});
    // This dab hits nothing and still rebuilds the cache, because the targets have to be known
    // before they can be pruned. Of 16 primary guides 15 are left, and locked children are not
    // among the targets.
    EXPECT_EQ(guideDab(guides, plane.get(), erase, away, &cache, {}), 0);
    EXPECT_TRUE(cache.valid);
    EXPECT_EQ(cache.targets.size(), 15u);
}

// Guides of 6 points standing out of the unit sphere's upper half on 4 rings of 8, each
// leaning a little along its ring, derived on the sphere.
GuideHierarchy guidesOnTheSphere(const ScalpMesh& sphere) {
    GuideHierarchy guides;
    const uint32_t primary = guides.addGroup("primary", 0);
    for (int ring = 0; ring < 4; ++ring)
        for (int k = 0; k < 8; ++k) {
            // The rings lie at 0.25 to 1.15 radians from the pole, short of the equator at 1.57. A
            // step of 0.785 is about an eighth of a full turn, and each ring starts 0.1 further
            // round so that the guides do not line up.
            const float theta = 0.25f + 0.3f * static_cast<float>(ring);
            const float phi = 0.785f * static_cast<float>(k) + 0.1f * static_cast<float>(ring);
            const Vec3f out{std::sin(theta) * std::sin(phi), std::cos(theta),
                            std::sin(theta) * std::cos(phi)};
            const Vec3f along{std::cos(phi), 0.0f, -std::sin(phi)};
            std::vector<Vec3f> points;
            for (int i = 0; i < 6; ++i) {
                const float t = 0.08f * static_cast<float>(i);
                // At i = 0 t is 0, so the first point lies on the sphere. The lean grows with t²
                // and reaches 0.3 * 0.4² = 0.048 at the tip, which gives the shaping brushes a
                // slight bend to work on.
                points.push_back(out * (1.0f + t) + along * (0.3f * t * t));
            }
            guides.addGuide(primary, points, TubeSpec{});
        }
    guides.refresh(&sphere);
    return guides;
}

// Dabs of the brushes that move a guide's points but not its first point, over the crown,
// leave every root and first point as they were, bit for bit: derived afresh from the moved
// points, the root would shift by rounding at every dab.
TEST(guideDab, ShapingBrushesKeepEveryRootExactly) {
    const auto sphere = unitSphere();
    struct Case {
        BrushMode mode;
        bool stretch;
        bool collide;
    };
    const Case cases[] = {
        {BrushMode::comb, false, false},      {BrushMode::comb, true, false},
        {BrushMode::comb, false, true},       {BrushMode::smooth, false, false},
        {BrushMode::lift, false, false},      {BrushMode::twist, false, false},
        {BrushMode::curl, false, false},      {BrushMode::straighten, false, false},
        {BrushMode::attract, false, false},   {BrushMode::noise, false, false},
        {BrushMode::direction, false, false}, {BrushMode::length, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(brushModeName(c.mode)) + (c.stretch ? ", stretch" : "") +
                     (c.collide ? ", collide" : ""));
        GuideHierarchy guides = guidesOnTheSphere(*sphere);
        // The copy is taken after refresh, so it holds the derived roots that the dabs must
        // preserve.
        const GuideHierarchy before = guides;
        BrushParams brush = combBrush();
        brush.mode = c.mode;
        brush.worldRadius = 0.7f;
        brush.strength = 0.8f;
        brush.stretch = c.stretch;
        brush.collide = c.collide;
        brush.collideOffset = 0.01f;
        GuideDabCache cache;
        int64_t shaped = 0;
        // The centres move from x = -0.3 to 0.3 in steps of 0.15, far less than the radius of 0.7,
        // so many guides are hit repeatedly. A root that drifted by rounding would add up its
        // error over the dabs.
        for (int d = 0; d < 5; ++d) {
            const Vec3f centre{-0.3f + 0.15f * static_cast<float>(d), 1.2f, 0.1f};
            shaped += guideDab(guides, sphere.get(), brush, dabAt(centre, {0.15f, 0.0f, 0.0f}),
                               &cache, {});
        }
        // Without a guide being shaped, the unchanged roots below would prove nothing; the check
        // for moved tips guards against the same thing for each brush.
        ASSERT_GT(shaped, 0);
        std::size_t moved = 0;
        for (std::size_t g = 0; g < guides.guides.size(); ++g) {
            const HierarchyGuide& now = guides.guides[g];
            const HierarchyGuide& old = before.guides[g];
            ASSERT_EQ(now.points.size(), old.points.size());
            EXPECT_EQ(now.root, old.root) << "guide " << now.id;
            // Comparing bytes is stricter than comparing floats, since 0.0 and -0.0 are equal as
            // numbers but differ in their bits.
            EXPECT_EQ(std::memcmp(&now.points[0], &old.points[0], sizeof(Vec3f)), 0)
                << "guide " << now.id << ": " << now.points[0].x - old.points[0].x << ", "
                << now.points[0].y - old.points[0].y << ", " << now.points[0].z - old.points[0].z;
            moved += now.points.back() == old.points.back() ? 0 : 1;
        }
        EXPECT_GT(moved, 0u) << "no tip moved";
    }
}

// The same strokes, dab after dab, with and without the cache, serial and parallel shaping,
// at 1 and at 8 threads, end bit-identical.
TEST(ConcurrentGuideDab, ResultsDoNotDependOnTheSplitOrTheCache) {
    const auto plane = flatPlane();
    struct Variant {
        bool cache;
        bool callback; // a weight callback equal to the falloff, shaped serially
        std::size_t threads;
        bool reach = false; // with a reach callback, both safe on several threads
    };
    // The first variant of each mode supplies the reference, and the other eight are compared with
    // it. A callback without reach is shaped serially even at 8 threads, while those with reach
    // may be shaped in parallel.
    const Variant variants[] = {
        {true, false, 8},      {false, false, 8},      {true, true, 8},
        {true, false, 1},      {false, true, 1},       {true, true, 8, true},
        {true, true, 2, true}, {false, true, 8, true}, {true, true, 1, true}};
    std::vector<std::vector<Vec3f>> reference;
    uint64_t referenceHash = 0;
    for (const BrushMode mode : {BrushMode::comb, BrushMode::noise, BrushMode::twist}) {
        SCOPED_TRACE(brushModeName(mode));
        // Each brush mode shapes the guides differently, so the reference must not carry over from
        // the mode before.
        reference.clear();
        for (const Variant& v : variants) {
            GuideHierarchy guides = gridOfGuides(*plane, 24); // dabs of 32+ guides, 256+ boxes
            BrushParams brush = combBrush();
            brush.mode = mode;
            brush.worldRadius = 0.8f;
            brush.collide = true;
            brush.collideOffset = 0.01f;
            GuideDabCache cache;
            // The six dabs build on each other, so a difference in one of them is carried into the
            // points and the hash compared at the end.
            auto run = [&] {
                for (int d = 0; d < 6; ++d) {
                    const Vec3f centre{-0.4f + 0.15f * static_cast<float>(d), 0.2f, 0.1f};
                    GuideDabInput dab = dabAt(centre, {0.15f, 0, 0});
                    // The callback gives the same weights as the built-in falloff, so taking this
                    // path may change how the work is divided but not the result.
                    if (v.callback)
                        dab.weight = sphereWeight(centre, brush.worldRadius, brush.falloff);
                    if (v.reach) {
                        // The lambda copies centre and radius and changes nothing shared, so
                        // several threads can call it at once.
                        dab.reach = [centre, r = brush.worldRadius](const Vec3f& lo,
                                                                    const Vec3f& hi) {
                            return sphereReachesBox(centre, r, lo, hi);
                        };
                        // This flag states that the callbacks may be called from several threads;
                        // without it a weight callback keeps the shaping serial.
                        dab.parallelWeight = true;
                    }
                    guideDab(guides, plane.get(), brush, dab, v.cache ? &cache : nullptr, {});
                }
            };
            // The function to run is given as a plain pointer with a void context, so the lambda
            // here captures nothing and gets run through ctx. As run refers to locals of this loop
            // turn, the work must be finished when the call returns.
            runWithThreads(
                v.threads, [](void* ctx) { (*static_cast<decltype(run)*>(ctx))(); }, &run);
            if (reference.empty()) {
                reference = allPoints(guides);
                referenceHash = guides.hash();
            } else {
                // Exact equality is meant here: a tolerance would hide results that depend on the
                // order in which threads or the cache deliver the guides.
                EXPECT_EQ(allPoints(guides), reference)
                    << "cache " << v.cache << ", callback " << v.callback << ", reach " << v.reach
                    << ", threads " << v.threads;
                EXPECT_EQ(guides.hash(), referenceHash)
                    << "cache " << v.cache << ", callback " << v.callback << ", reach " << v.reach
                    << ", threads " << v.threads;
            }
        }
    }
}

} // namespace
} // namespace velloran
