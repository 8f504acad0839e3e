/*
 * Checks the share of a reach that a ray from a point towards the eye travels before it meets an
 * occluder: 1 for no hit, and less the nearer the hit. wallAt supplies horizontal squares as
 * occluders, so the expected values follow from heights. pointVisibility is tested on bare points,
 * first singly and then in numbers large enough for shared rays; vertexVisibility is tested on
 * display geometry that holds either its own positions or strand lines.
 */
#include "display/pointVisibility.h"

#include "display/DisplayGeometry.h"
#include "display/StrandLines.h"
#include "displayFixtures.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Occluders = std::vector<std::shared_ptr<const ScalpMesh>>;

// The square |x|, |z| <= half at height y.
std::shared_ptr<const ScalpMesh> wallAt(float y, float half = 1.0f) {
    const float h = half;
    return std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{-h, y, -h}, {h, y, -h}, {h, y, h}, {-h, y, h}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
}

TEST(pointVisibility, TheNearestHitOverReach) {
    const std::vector<Vec3f> origin{{0, 0, 0}};
    // The ray starts 0.001 reach = 0.004 up, so a wall 1.004 up is hit at a quarter of reach.
    const struct {
        const char* name;
        Vec3f eye;
        float reach;
        Occluders occluders;
        float value;
    } cases[] = {
        {"no occluders", {0, 10, 0}, 4.0f, {}, 1.0f},
        {"reach 0", {0, 10, 0}, 0.0f, {wallAt(1.004f)}, 1.0f},
        {"negative reach", {0, 10, 0}, -1.0f, {wallAt(1.004f)}, 1.0f},
        {"null occluder", {0, 10, 0}, 4.0f, {nullptr}, 1.0f},
        {"a quarter of reach", {0, 10, 0}, 4.0f, {wallAt(1.004f)}, 0.25f},
        {"the nearer of two", {0, 10, 0}, 4.0f, {wallAt(3.004f), nullptr, wallAt(1.004f)}, 0.25f},
        {"beyond reach", {0, 10, 0}, 4.0f, {wallAt(5.0f)}, 1.0f},
        {"beyond the eye, within reach", {0, 1, 0}, 4.0f, {wallAt(2.004f)}, 0.5f},
        {"eye within 1e-6", {0, 5e-7f, 0}, 4.0f, {wallAt(1.004f)}, 1.0f},
        {"wall behind the point", {0, 10, 0}, 4.0f, {wallAt(-1.0f)}, 1.0f},
    };
    // The eye sets the direction and not the end of the ray: with the eye at 1 and the wall at
    // 2.004, the result is (2.004 - 0.004) / 4 = 0.5. Of walls at 3.004 and 1.004, giving 0.75 and
    // 0.25, the smaller value counts.
    for (const auto& c : cases) {
        const std::vector<float> v = pointVisibility(origin, c.eye, c.reach, c.occluders);
        ASSERT_EQ(v.size(), 1u) << c.name;
        EXPECT_NEAR(v[0], c.value, 1e-5f) << c.name;
    }
    EXPECT_TRUE(pointVisibility({}, {0, 1, 0}, 4.0f, {wallAt(1.0f)}).empty());
}

TEST(pointVisibility, OneRayPerBlockOfPoints) {
    // Even points lie under the wall, odd ones far to the side: a ray each tells them apart,
    // blocks of two give every point its even neighbour's value.
    const Occluders wall{wallAt(0.25f)};
    for (const std::size_t n : {std::size_t{79999}, std::size_t{100000}}) {
        std::vector<Vec3f> points(n);
        for (std::size_t i = 0; i < n; ++i)
            points[i] = {i % 2 == 0 ? 0.0f : 100.0f, 0.0f, 0.0f};
        const std::vector<float> v = pointVisibility(points, {0, 1000, 0}, 0.5f, wall);
        ASSERT_EQ(v.size(), n);
        const bool strided = n == 100000;
        for (std::size_t i = 0; i < n; ++i) {
            // The wall is hit at (0.25 - 0.001 x 0.5) / 0.5 = 0.499. With one ray for two points,
            // odd point i takes the value of point i - 1.
            const float expected = i % 2 == 0 || strided ? 0.499f : 1.0f;
            ASSERT_NEAR(v[i], expected, 1e-4f) << n << " points, point " << i;
        }
    }
}

TEST(vertexVisibility, PositionsOrTheStrandPoints) {
    const Occluders wall{wallAt(0.5f, 0.5f)};
    const Vec3f eye{0, 1000, 0};
    DisplayGeometry arrays;
    const Vec3f under[] = {{0, 0, 0}, {50, 0, 0}};
    arrays.addPolyline(under, 2);
    EXPECT_EQ(vertexVisibility(arrays, eye, 1.0f, {}), (std::vector<float>{1, 1}));
    std::vector<float> v = vertexVisibility(arrays, eye, 1.0f, wall);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0], 0.499f, 1e-4f);
    EXPECT_EQ(v[1], 1.0f);

    // Strand 0 stands under the wall, strand 1 (x 1 and up) beside it.
    DisplayGeometry lines;
    lines.lines = std::make_shared<const StrandLines>(test::countedStrands({2, 3}, false), nullptr,
                                                      false, nullptr);
    v = vertexVisibility(lines, eye, 1.0f, wall);
    ASSERT_EQ(v.size(), 5u);
    // Strand 0 owns points 0 and 1, so point 2 is the first of strand 1.
    EXPECT_LT(v[0], 1.0f);
    EXPECT_EQ(v[2], 1.0f);
    lines.ribbon = true;
    const std::vector<float> doubled = vertexVisibility(lines, eye, 1.0f, wall);
    ASSERT_EQ(doubled.size(), 10u);
    // A ribbon has two vertices for each point, so vertices 2k and 2k + 1 share the value of point
    // k.
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(doubled[i], v[i / 2]) << i;
    // Without a reach the result is all ones, still one for each ribbon vertex.
    EXPECT_EQ(vertexVisibility(lines, eye, 0.0f, wall), std::vector<float>(10, 1.0f));
}

} // namespace
} // namespace velloran
