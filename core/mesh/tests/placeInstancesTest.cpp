/*
 * Places instances on small hand-built strands and checks where they sit, how their axes point and
 * how long those axes are, against values worked out by hand. Table cases start from a fresh spec
 * on strand 1, change a few of its fields and go through placeOne into placeInstances. An ordinary
 * instance carries its size in its axis lengths: yAxis runs along its up direction, xAxis and
 * zAxis across it. A scale instead lies on the skin, with zAxis along the normal and yAxis along
 * the strand. The last test runs one large set under two thread counts and expects exactly equal
 * results.
 */
#include "mesh/placeInstances.h"

#include "bumpySphere.h"
#include "expectNear.h"
#include "instanceFixtures.h"
#include "strands/StrandFrames.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <functional>

namespace velloran {
namespace {

using testkit::expectNear;
using testkit::specOn;

// The triple product of the axes. It is positive only for a right-handed frame with no zero axis,
// so a mirrored or collapsed placement fails a check against 0. For perpendicular axes it is the
// product of their lengths.
float determinant(const InstancePlacement& p) { return dot(cross(p.xAxis, p.yAxis), p.zAxis); }

// One strand of id 1: five points one unit apart, up +y from the origin.
StrandSet verticalStrand(const std::vector<float>& widths = {}) {
    StrandSet strands;
    strands.addStrand(1, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}}, widths, {});
    return strands;
}

// Runs a single spec through placeInstances. A spec whose strand is unknown or has no points gives
// no entry, so index 0 of the result exists only when the instance was placed.
std::vector<InstancePlacement> placeOne(const StrandSet& strands, const InstanceSpec& spec,
                                        const ScalpMesh* scalp = nullptr) {
    InstanceSet set;
    set.specs = {spec};
    return placeInstances(set, strands, scalp);
}

TEST(placeInstances, InstancesSitAtTheirDistanceAlongTheStrand) {
    const StrandSet strands = verticalStrand();
    // t is a fraction of the length 4 and is held to 0..1: 0.3 gives 1.2, 2 gives the tip and -1
    // the root. With pinToRest the rest distance replaces t, so 2.5 wins over t 0, and 10 stops at
    // the end of the strand. Without a rest distance the pin has no effect and t 0.5 gives 2. The
    // offset moves the position sideways but leaves the distance at 0.
    const struct {
        const char* what;
        std::function<void(InstanceSpec&)> change;
        Vec3f position;
        float distance;
    } cases[] = {
        {"default t 1", [](InstanceSpec&) {}, {0, 4, 0}, 4.0f},
        {"t 2", [](InstanceSpec& s) { s.t = 2.0f; }, {0, 4, 0}, 4.0f},
        {"t -1", [](InstanceSpec& s) { s.t = -1.0f; }, {0, 0, 0}, 0.0f},
        {"t 0.3", [](InstanceSpec& s) { s.t = 0.3f; }, {0, 1.2f, 0}, 1.2f},
        {"pinned past the length",
         [](InstanceSpec& s) {
             s.pinToRest = true;
             s.restDistance = 10.0f;
         },
         {0, 4, 0},
         4.0f},
        {"pinned within",
         [](InstanceSpec& s) {
             s.pinToRest = true;
             s.restDistance = 2.5f;
             s.t = 0.0f;
         },
         {0, 2.5f, 0},
         2.5f},
        {"pinned without a rest distance",
         [](InstanceSpec& s) {
             s.pinToRest = true;
             s.t = 0.5f;
         },
         {0, 2, 0},
         2.0f},
        {"offset sideways",
         [](InstanceSpec& s) {
             s.t = 0.0f;
             s.offset = 0.5f;
         },
         Vec3f{0, 0, 0} + normalized(anyPerpendicular(Vec3f{0, 1, 0})) * 0.5f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new spec for each case keeps one case's changes out of the next.
        InstanceSpec spec = specOn(1);
        c.change(spec);
        const auto placed = placeOne(strands, spec);
        ASSERT_EQ(placed.size(), 1u);
        expectNear(placed[0].position, c.position);
        EXPECT_FLOAT_EQ(placed[0].distance, c.distance);
        EXPECT_FALSE(placed[0].isScale);
        EXPECT_GT(determinant(placed[0]), 0.0f);
    }
}

TEST(placeInstances, SizesComeFromTheScaleTheStrandLengthAndTheWidths) {
    // t 0.375 is distance 1.5 on the strand of length 4, half way between the widths 0.3 and 0.2,
    // so the width there is 0.25. Divided by the root's 0.4 that is the expected 0.625.
    const std::vector<float> widths{0.4f, 0.3f, 0.2f, 0.1f, 0.0f};
    // Fitting multiplies scale by the strand length, 0.5 * 4 = 2 along yAxis, and that by aspect,
    // 2 * 0.1 = 0.2 across. A rest length takes the place of the measured length, hence 10 and not
    // 4. A root width of 0 leaves nothing to divide by, and the scale stays 1.
    const struct {
        const char* what;
        std::function<void(InstanceSpec&)> change;
        std::vector<float> widths; // empty: all 1
        float widthScale;
        float lengthScale;
    } cases[] = {
        {"uniform scale", [](InstanceSpec& s) { s.scale = 2.0f; }, {}, 2.0f, 2.0f},
        {"fitted",
         [](InstanceSpec& s) {
             s.fitStrand = true;
             s.scale = 0.5f;
             s.aspect = 0.1f;
         },
         {},
         0.2f,
         2.0f},
        {"fitted to a rest length",
         [](InstanceSpec& s) {
             s.fitStrand = true;
             s.restLength = 10.0f;
         },
         {},
         10.0f,
         10.0f},
        {"by width half way",
         [](InstanceSpec& s) {
             s.scaleByWidth = true;
             s.t = 0.375f;
         },
         widths, 0.625f, 0.625f},
        {"width 0 at the tip", [](InstanceSpec& s) { s.scaleByWidth = true; }, widths, 0.0f, 0.0f},
        {"root width 0",
         [](InstanceSpec& s) { s.scaleByWidth = true; },
         {0.0f, 0.5f, 0.5f, 0.5f, 0.5f},
         1.0f,
         1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstanceSpec spec = specOn(1);
        c.change(spec);
        const auto placed = placeOne(verticalStrand(c.widths), spec);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_NEAR(length(placed[0].xAxis), c.widthScale, 1e-6f);
        EXPECT_NEAR(length(placed[0].zAxis), c.widthScale, 1e-6f);
        EXPECT_NEAR(length(placed[0].yAxis), c.lengthScale, 1e-6f);
    }
    // Widths that do not cover the strand leave the scale alone.
    StrandSet shortWidths = verticalStrand(widths);
    // Cuts the widths to 3 while the strand keeps its 5 points. The instance sits at the tip,
    // where the full list would have scaled it to 0.
    shortWidths.widths.mutate(shortWidths.arrayMutex).resize(3);
    InstanceSpec spec = specOn(1);
    spec.scaleByWidth = true;
    EXPECT_FLOAT_EQ(length(placeOne(shortWidths, spec)[0].xAxis), 1.0f);
}

TEST(placeInstances, TheUpAxisFollowsTheOrientChoice) {
    StrandSet strands; // along +x, the root segment tilted
    strands.addStrand(1, {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}}, {}, {});
    const float h = std::sqrt(0.5f);
    // 0 takes the tangent at the instance, 1 the fixed +y, 2 the direction of the root segment and
    // 3 the spec's direction, normalized. A zero direction and the value 5 both end at +y; the +z
    // given along with 5 is not used.
    const struct {
        uint8_t orient;
        Vec3f direction;
        Vec3f up;
    } cases[] = {
        {0, {0, 1, 0}, {1, 0, 0}},   {1, {0, 1, 0}, {0, 1, 0}}, {2, {0, 1, 0}, {h, 0, h}},
        {3, {0, 0, -2}, {0, 0, -1}}, {3, {0, 0, 0}, {0, 1, 0}}, {5, {0, 0, 1}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        InstanceSpec spec = specOn(1);
        spec.orient = c.orient;
        spec.direction = c.direction;
        // The strand is sqrt(2) + 1, about 2.41, long, so 0.9 lands near 2.17, past the bend at
        // 1.41. The tangent there is +x and not that of the root segment, which tells orient 0
        // from orient 2.
        spec.t = 0.9f;
        const auto placed = placeOne(strands, spec);
        ASSERT_EQ(placed.size(), 1u);
        SCOPED_TRACE(static_cast<int>(c.orient));
        expectNear(placed[0].yAxis, c.up);
        EXPECT_GT(determinant(placed[0]), 0.0f);
        EXPECT_NEAR(dot(placed[0].xAxis, placed[0].yAxis), 0.0f, 1e-6f);
    }
}

TEST(placeInstances, SpinTurnsTheSideAxisAboutTheUpAxis) {
    const StrandSet strands = verticalStrand();
    InstanceSpec spec = specOn(1);
    const Vec3f side = placeOne(strands, spec)[0].xAxis;
    // A quarter turn in radians. By the right-hand rule about +y it carries the side axis onto
    // cross(up, side); a spin of the other sign would give the opposite axis.
    spec.spin = 1.5707964f;
    const InstancePlacement spun = placeOne(strands, spec)[0];
    expectNear(spun.xAxis, cross(Vec3f{0, 1, 0}, side));
    EXPECT_GT(determinant(spun), 0.0f);
}

TEST(placeInstances, DegenerateStrandsPlaceOnThePointWithTheUpTangent) {
    StrandSet strands;
    strands.addStrand(1, {{1, 2, 3}}, {}, {});
    strands.addStrand(2, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {}, {});
    strands.addStrand(3, {}, {}, {});
    InstanceSet set;
    set.specs = {specOn(1), specOn(2), specOn(3)};
    // The one-point strand has length 0, so fitting shrinks its axes to 0 while its position still
    // holds.
    set.specs[0].fitStrand = true;
    // At t 0 the instance lies on the segment between two equal points, which has no direction of
    // its own. It gets +y, not the +x of the segment after it.
    set.specs[1].t = 0.0f;
    const auto placed = placeInstances(set, strands, nullptr);
    ASSERT_EQ(placed.size(), 2u); // the strand without points gets none
    EXPECT_EQ(placed[0].position, (Vec3f{1, 2, 3}));
    EXPECT_EQ(placed[0].yAxis, (Vec3f{0, 0, 0})); // fitted to length 0
    EXPECT_EQ(placed[1].position, (Vec3f{0, 0, 0}));
    expectNear(placed[1].yAxis, Vec3f{0, 1, 0}); // the zero-length segment's tangent
}

TEST(placeInstances, UnknownIdsAreSkippedAndDuplicateIdsTakeTheFirstStrand) {
    StrandSet strands;
    strands.addStrand(5, {{0, 0, 0}, {0, 1, 0}}, {}, {});
    strands.addStrand(7, {{3, 0, 0}, {3, 1, 0}}, {}, {});
    strands.addStrand(5, {{9, 0, 0}, {9, 1, 0}}, {}, {});
    InstanceSet set;
    // Output follows the order of the specs, not of the strands. Id 8 has no strand and leaves no
    // gap, so specIndex reads 0 and 2 and is the way back from a placement to its spec. Id 5 names
    // strands 0 and 2 and takes 0, whose tip is (0, 1, 0) and not (9, 1, 0).
    set.specs = {specOn(7, 70), specOn(8, 80), specOn(5, 50)};
    set.specs[1].prototype = 3;
    const auto placed = placeInstances(set, strands, nullptr);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].specIndex, 0u);
    EXPECT_EQ(placed[0].seed, 70u);
    EXPECT_EQ(placed[0].position, (Vec3f{3, 1, 0}));
    EXPECT_EQ(placed[0].strand, 1u);
    EXPECT_EQ(placed[1].specIndex, 2u);
    EXPECT_EQ(placed[1].strand, 0u);
    EXPECT_EQ(placed[1].position, (Vec3f{0, 1, 0}));
    EXPECT_TRUE(placeInstances(InstanceSet{}, strands, nullptr).empty());
}

TEST(placeInstances, DeformedInstancesFaceTheVaneOrTheSkin) {
    const auto scalp = testkit::makeFlatScalp(2.0f, 4);
    StrandSet strands; // lying along +x just above the skin
    const StrandRoot root = testkit::rootOn(*scalp, {0.1f, 0, 0.1f});
    strands.addStrand(1, {{0.1f, 0, 0.1f}, {1.1f, 0, 0.1f}}, {}, root);
    InstanceSpec spec = specOn(1);
    spec.deform = true;
    spec.orient = 1; // replaced by the tangent
    InstancePlacement placed = placeOne(strands, spec, scalp.get())[0];
    EXPECT_TRUE(placed.inScaleMesh);
    expectNear(placed.yAxis, Vec3f{1, 0, 0});
    expectNear(placed.xAxis, Vec3f{0, 0, 1}); // tangent x skin normal
    // A vane normal wins over the skin.
    strands.addStrandChannel("vaneNormalX", 0.0f);
    strands.addStrandChannel("vaneNormalY", 0.0f);
    strands.addStrandChannel("vaneNormalZ", 1.0f);
    placed = placeOne(strands, spec, scalp.get())[0];
    // Now tangent x vane normal: (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
    expectNear(placed.xAxis, Vec3f{0, -1, 0});
    EXPECT_GT(determinant(placed), 0.0f);
}

TEST(placeInstances, ScalesLieOnTheSkinAlongTheStrand) {
    const auto scalp = testkit::makeFlatScalp(2.0f, 4);
    const StrandRoot root = testkit::rootOn(*scalp, {0.2f, 0, 0.3f});
    // The strand's direction loses its part along the normal, so (2, 2, 0) leaves +x. The length
    // is still that of the whole strand, sqrt(8), although fitStrand is not set. The width is that
    // length times aspect or, with strand widths, times the root width: 2 * 0.02 = 0.04. A strand
    // along the normal leaves no direction and gets a perpendicular of the normal.
    const struct {
        const char* what;
        std::vector<Vec3f> points;
        std::vector<float> widths;
        std::function<void(InstanceSpec&)> change;
        Vec3f along;
        float widthScale;
        float lengthScale;
    } cases[] = {
        {"rising toward +x",
         {{0.2f, 0, 0.3f}, {1.2f, 1, 0.3f}, {2.2f, 2, 0.3f}},
         {},
         [](InstanceSpec& s) { s.aspect = 0.5f; },
         {1, 0, 0},
         std::sqrt(8.0f) * 0.5f,
         std::sqrt(8.0f)},
        {"root width 0.02 with another width",
         {{0.2f, 0, 0.3f}, {0.2f, 0, 1.3f}},
         {0.02f, 1.0f},
         [](InstanceSpec& s) { s.scale = 2.0f; },
         {0, 0, 1},
         0.04f,
         2.0f},
        {"standing on the normal",
         {{0.2f, 0, 0.3f}, {0.2f, 1, 0.3f}},
         {},
         [](InstanceSpec&) {},
         normalized(anyPerpendicular(Vec3f{0, 1, 0})),
         1.0f,
         1.0f},
        {"aimed by the root",
         {{0.2f, 0, 0.3f}, {0.2f, 0, 1.3f}, {-5.0f, 0, 1.3f}},
         {},
         [](InstanceSpec& s) {
             // The strand turns off to x = -5 after its first segment, so the way from root to tip
             // would point mostly to -x. Aiming by the root keeps the +z of the first segment. The
             // rest length 2 replaces the measured 6.2.
             s.aimRoot = true;
             s.restLength = 2.0f;
         },
         {0, 0, 1},
         2.0f,
         2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StrandSet strands;
        strands.addStrand(1, c.points, c.widths, root);
        InstanceSpec spec = specOn(1);
        spec.isScale = true;
        spec.offset = 3.0f; // plays no part
        c.change(spec);
        const auto placed = placeOne(strands, spec, scalp.get());
        ASSERT_EQ(placed.size(), 1u);
        const InstancePlacement& p = placed[0];
        EXPECT_TRUE(p.isScale);
        EXPECT_TRUE(p.inScaleMesh);
        // A scale sits exactly on the first point even though t is left at its default of 1, hence
        // the distance 0.
        EXPECT_EQ(p.position, c.points[0]);
        EXPECT_EQ(p.distance, 0.0f);
        expectNear(normalized(p.yAxis), c.along);
        expectNear(normalized(p.zAxis), Vec3f{0, 1, 0});
        EXPECT_NEAR(length(p.xAxis), c.widthScale, 1e-5f);
        EXPECT_NEAR(length(p.yAxis), c.lengthScale, 1e-5f);
        EXPECT_GT(determinant(p), 0.0f);
    }
}

TEST(placeInstances, ScalesOffTheScalpUseTheirDirection) {
    StrandSet strands;
    // Face -1 stands for a root on no triangle, so there is no skin normal to use even when a
    // scalp is passed. The spec's direction, normalized, takes its place with and without a scalp.
    strands.addStrand(1, {{0, 0, 0}, {1, 0, 0}}, {}, StrandRoot{-1, 0, 0});
    InstanceSpec spec = specOn(1);
    spec.isScale = true;
    spec.direction = {0, 0, 3};
    const auto scalp = testkit::makeFlatScalp(1.0f, 1);
    // The cast gives both list elements one pointer type; with a bare nullptr the type of the list
    // could not be deduced.
    for (const ScalpMesh* s : {static_cast<const ScalpMesh*>(nullptr), scalp.get()}) {
        const InstancePlacement p = placeOne(strands, spec, s)[0];
        expectNear(p.zAxis, Vec3f{0, 0, 1});
        expectNear(normalized(p.yAxis), Vec3f{1, 0, 0});
    }
    // With neither a skin nor a direction the normal falls back to +y.
    spec.direction = {};
    expectNear(placeOne(strands, spec)[0].zAxis, Vec3f{0, 1, 0});
    // A one-point strand lies across its normal with length 0.
    StrandSet single;
    single.addStrand(1, {{0, 0, 0}}, {}, {});
    const InstancePlacement p = placeOne(single, spec)[0];
    EXPECT_EQ(p.yAxis, (Vec3f{0, 0, 0}));
}

TEST(placeInstances, MatrixRowsAreTheAxesAndThePosition) {
    InstancePlacement p;
    p.xAxis = {1, 2, 3};
    p.yAxis = {4, 5, 6};
    p.zAxis = {7, 8, 9};
    p.position = {10, 11, 12};
    // The axis rows end in 0 and the position row in 1, so the translation sits in elements 12 to
    // 14, as for row vectors.
    const std::array<float, 16> expected{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    EXPECT_EQ(p.matrix(), expected);
}

TEST(ConcurrentPlaceInstances, PlacementsDoNotDependOnTheThreadCount) {
    const auto sphere = std::make_shared<const ScalpMesh>(testkit::makeBumpySphere(16, 24));
    testkit::TestRandom random(7);
    StrandSet strands;
    InstanceSet set;
    for (uint64_t i = 0; i < 3000; ++i) {
        const Vec3f at{random.between(-1, 1), random.between(-1, 1), random.between(-1, 1)};
        const SurfacePoint root = sphere->closestPoint(at, 1e30f);
        const Vec3f n = root.normal;
        // Ids step by 3, so an id cannot be mistaken for the strand's index.
        strands.addStrand(i * 3,
                          {root.position, root.position + n * 0.1f,
                           root.position + n * 0.2f + Vec3f{0.05f, 0, 0}},
                          {}, root.location);
        InstanceSpec spec = specOn(i * 3, i);
        // The remainders by 2, 4 and 5 repeat together every 20 strands. Scales and ordinary
        // instances both meet deform that way; the scales, on even i, get orient 0 and 2, the
        // others 1 and 3.
        spec.isScale = i % 2 == 0;
        spec.orient = static_cast<uint8_t>(i % 4);
        spec.t = random.next();
        spec.spin = random.between(-3, 3);
        spec.deform = i % 5 == 0;
        set.specs.push_back(spec);
    }
    setThreadCount(1);
    const auto serial = placeInstances(set, strands, sphere.get());
    setThreadCount(0);
    const auto parallel = placeInstances(set, strands, sphere.get());
    ASSERT_EQ(serial.size(), parallel.size());
    // Each spec names a strand that has points, so none may be dropped.
    ASSERT_EQ(serial.size(), set.specs.size());
    for (std::size_t i = 0; i < serial.size(); ++i) {
        EXPECT_EQ(serial[i].matrix(), parallel[i].matrix()) << i;
        EXPECT_GT(determinant(serial[i]), 0.0f) << i;
    }
}

} // namespace
} // namespace velloran
