/*
 * Builds tubes around small hand-made guides with addGuideTube and checks the counts, positions,
 * normals and triangle indices appended to a DisplayGeometry. Most guides come straight from
 * upright(), and the others change its points, shape or widths, so the expected numbers rest on
 * its unit length along y and its frame up of x. A tube's vertices are expected as 25 rings in
 * order from the root, followed by one tip vertex, so vertex k of ring i has index i times the
 * ring size plus k. The ring size is 16 for a plain round tube, 48 for a shaped one and 2 for the
 * pinched custom outline.
 */
#include "display/DisplayGeometry.h"

#include "guideFixtures.h"
#include "guides/CustomTubeShape.h"
#include "guides/HierarchyGuide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace velloran {
namespace {

// A straight guide of length 1, so ring i is centred at y = i / 24 and every tangent is +y. With
// the default equal widths the radius is constant: 0.1 times the scale passed to addGuideTube.
HierarchyGuide upright(std::vector<float> widths = {0.1f, 0.1f}) {
    HierarchyGuide guide;
    guide.points = {{0, 0, 0}, {0, 1, 0}};
    guide.frameUp = {1, 0, 0};
    guide.tube.width = std::move(widths);
    return guide;
}

TEST(DisplayGeometryGuideTube, RoundTubeOfATwoPointGuide) {
    DisplayGeometry g;
    g.addGuideTube(upright(), 2.0f);
    ASSERT_EQ(g.vertexCount(), 25u * 16u + 1u);
    ASSERT_EQ(g.normals.size(), g.positions.size());
    // Between 25 rings lie 24 bands of 16 quads, two triangles each, and the cap adds 16
    // triangles: 784 triangles, 2352 indices.
    ASSERT_EQ(g.indices.size(), 3u * (24u * 16u * 2u + 16u));
    for (uint64_t i = 0; i < 25; ++i) {
        const Vec3f centre{0, static_cast<float>(i) / 24.0f, 0};
        for (uint64_t k = 0; k < 16; ++k) {
            const uint64_t v = 16 * i + k;
            const Vec3f out = test::positionOf(g, v) - centre;
            EXPECT_NEAR(length(out), 0.2f, 1e-6f);
            // out has length 0.1 * 2 = 0.2, so multiplying it by 5 gives the unit normal pointing
            // straight away from the axis.
            test::expectNear(test::normalOf(g, v), out * 5.0f);
        }
    }
    test::expectNear(test::positionOf(g, 400), {0, 1, 0});
    test::expectNear(test::normalOf(g, 400), {0, 1, 0});
    // The root stays open: no triangle lies in the first ring; the cap closes the last.
    std::set<uint32_t> capped;
    for (std::size_t t = 0; t < g.indices.size(); t += 3) {
        const uint32_t* tri = g.indices.data() + t;
        // A triangle with all three indices below 16 would span the root opening; the first band's
        // triangles also use vertices 16 to 31.
        EXPECT_FALSE(tri[0] < 16 && tri[1] < 16 && tri[2] < 16);
        // Cap triangles list the tip vertex first. The braces insert both other corners as
        // separate values, so the set gathers rim vertices and not edges.
        if (tri[0] == 400)
            capped.insert({tri[1], tri[2]});
    }
    EXPECT_EQ(capped.size(), 16u);
    // The last ring starts at 24 * 16 = 384.
    EXPECT_EQ(*capped.begin(), 384u);
    // A second tube continues the numbering.
    g.addGuideTube(upright(), 1.0f);
    EXPECT_EQ(g.vertexCount(), 802u);
    // The last cap triangle wraps round to the first vertex of the last ring, here offset by the
    // 401 vertices of the first tube.
    EXPECT_EQ(g.indices.back(), 401u + 384u);
}

TEST(DisplayGeometryGuideTube, WidthsThatVaryKeepTheTubeRound) {
    DisplayGeometry g;
    g.addGuideTube(upright({0.1f, 0.3f}), 1.0f);
    ASSERT_EQ(g.vertexCount(), 401u);
    // Root, middle and tip. The width runs linearly between the two points, so ring 12 has radius
    // 0.1 + 0.2 * 12 / 24 = 0.2.
    for (const uint64_t i : {0u, 12u, 24u}) {
        const Vec3f centre{0, static_cast<float>(i) / 24.0f, 0};
        EXPECT_NEAR(length(test::positionOf(g, 16 * i + 5) - centre),
                    0.1f + 0.2f * static_cast<float>(i) / 24.0f, 1e-6f);
    }
}

// Frames are not blended along a span, and a ring exactly halfway takes the later point's frame:
// with two spans, ring i sits at i / 12, which is 0.5 for ring 6.
TEST(DisplayGeometryGuideTube, EachRingTakesTheFrameOfTheNearerPoint) {
    HierarchyGuide guide = upright();
    guide.points = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    DisplayGeometry g;
    g.addGuideTube(guide, 1.0f);
    // Ring 5 sits at 0.42 of the first span: the root's frame, across +y. Ring 6 sits halfway:
    // the bend's frame, across its central tangent (1, 1, 0).
    for (uint64_t k = 0; k < 16; ++k) {
        // A ring's normals lie in the plane across its tangent, so their dot product with it is
        // zero. The tangent's length does not matter for that, hence the plain (1, 1, 0) below.
        EXPECT_NEAR(test::normalOf(g, 16 * 5 + k).y, 0.0f, 1e-6f);
        EXPECT_NEAR(dot(test::normalOf(g, 16 * 6 + k), {1, 1, 0}), 0.0f, 1e-6f);
    }
}

TEST(DisplayGeometryGuideTube, ShapedTubesFollowTheOutline) {
    struct Case {
        const char* name;
        uint8_t shape;
        float aspect;
    };
    // Either an aspect other than 1 or a shape other than 0 is enough to get 48 vertices per ring.
    const Case cases[] = {{"round outline, aspect 2", 0, 2.0f}, {"ribbon", 1, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HierarchyGuide guide = upright();
        guide.points = {{0, 0, 0}, {0, 0.5f, 0.1f}, {0, 1, 0}};
        guide.tube.shape = c.shape;
        guide.tube.aspect = {c.aspect};
        DisplayGeometry g;
        g.addGuideTube(guide, 1.0f);
        ASSERT_EQ(g.vertexCount(), 25u * 48u + 1u);
        ASSERT_EQ(g.indices.size(), 3u * (24u * 48u * 2u + 48u));
        for (uint64_t i = 0; i < 25; ++i) {
            Vec3f centre;
            // The middle point is off the straight line, so the centre is taken as the mean of the
            // ring's own vertices.
            for (uint64_t k = 0; k < 48; ++k)
                centre += test::positionOf(g, 48 * i + k) * (1.0f / 48.0f);
            for (uint64_t k = 0; k < 48; ++k) {
                const uint64_t v = 48 * i + k;
                const Vec3f n = test::normalOf(g, v);
                EXPECT_NEAR(length(n), 1.0f, 1e-5f);
                // Only the outward side is required here, which holds for both outlines; the exact
                // direction is checked for the ellipse alone.
                EXPECT_GT(dot(n, test::positionOf(g, v) - centre), 0.0f);
                if (c.shape == 0) {
                    // Across the ellipse: perpendicular to the chord of the neighbouring
                    // vertices, which lie symmetrically about it.
                    const Vec3f chord = test::positionOf(g, 48 * i + (k + 1) % 48) -
                                        test::positionOf(g, 48 * i + (k + 47) % 48);
                    // In the chord, (k + 47) % 48 is k - 1 wrapped round, so vertex 0 uses 1 and
                    // 47 without an unsigned value going below zero.
                    EXPECT_NEAR(dot(n, normalized(chord)), 0.0f, 1e-4f);
                }
            }
        }
        // Vertex 1200 = 25 * 48 is the tip. Its normal follows the last span, from (0, 0.5, 0.1)
        // to (0, 1, 0).
        test::expectNear(test::normalOf(g, 1200), normalized(Vec3f{0, 0.5f, -0.1f}));
        test::expectNear(test::positionOf(g, 1200), {0, 1, 0});
    }
}

TEST(DisplayGeometryGuideTube, NormalsWithoutAnOutlineDirection) {
    // Every vertex's outline neighbours coincide: the normal falls back to U, the tube's x axis.
    auto shape = std::make_shared<CustomTubeShape>();
    shape->name = "pinch";
    shape->profile.points = {{1, 0}, {0, 1}, {-1, 0}, {0, 1}};
    HierarchyGuide guide = upright();
    guide.tube.custom = shape;
    DisplayGeometry g;
    g.addGuideTube(guide, 1.0f);
    // The four profile points give two vertices per ring. In a ring of two, the next and the
    // previous vertex are the same one, so their chord has no length.
    ASSERT_EQ(g.vertexCount(), 25u * 2u + 1u);
    EXPECT_EQ(g.indices.size(), 3u * (24u * 2u * 2u + 2u));
    // Stops before vertex 50, the tip, whose normal does not come from the outline.
    for (uint64_t v = 0; v < 50; ++v)
        test::expectNear(test::normalOf(g, v), {1, 0, 0});
    // A tube of no width has no U either: zero normals.
    guide.tube.width = {0.0f};
    DisplayGeometry flat;
    flat.addGuideTube(guide, 1.0f);
    for (uint64_t v = 0; v < 50; ++v)
        test::expectNear(test::normalOf(flat, v), {0, 0, 0}, 0.0f);
    // Fewer than 2 points, or an outline of fewer than 2: nothing.
    guide.points.resize(1);
    // flat already holds one tube, so an unchanged count of 51 shows that the one-point guide
    // added nothing.
    flat.addGuideTube(guide, 1.0f);
    EXPECT_EQ(flat.vertexCount(), 51u);
    shape->profile.points.resize(1);
    DisplayGeometry none;
    // The plain tube gives a count of 401 that the guide with the one-point outline must leave as
    // it is.
    none.addGuideTube(upright(), 1.0f);
    HierarchyGuide single = upright();
    single.tube.custom = shape;
    none.addGuideTube(single, 1.0f);
    EXPECT_EQ(none.vertexCount(), 401u);
}

} // namespace
} // namespace velloran
