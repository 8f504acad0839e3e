/*
 * Builds the meshes, cameras, guides and helper calls that the brush tests share. Camera matrices
 * are column-major products of a projection and a view matrix, and a ToolView turns them into
 * pixel mappings. The two scalps used most simply are made once and then shared as const, while
 * guide hierarchies are returned by value so a test can edit its own copy. The threaded helper
 * runs one function from eight threads at once and returns a row of answers per thread.
 */
#include "brushFixtures.h"

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <thread>

namespace velloran::brushtest {

// The mesh is built on the first call and lives until the program ends, so the reference stays
// valid. Its UVs map x and y from -1..1 to 0..1, with three entries per triangle.
const ScalpMesh& twoTriangleScalp() {
    static const ScalpMesh scalp = [] {
        ScalpMesh mesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
        mesh.setCornerUvs({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}});
        return mesh;
    }();
    return scalp;
}

// The fallback text lets a test compare messages directly and fail readably when nothing was
// thrown. Exceptions not derived from std::exception pass through.
std::string thrownMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

// Stacks rings of points between two poles on the y axis, with triangles wound to face outward. It
// needs at least 2 rings, since the caps index ring 1, and 3 segments to enclose a volume. With 12
// rings and 16 segments it makes 2 + 11 * 16 = 178 points and 32 + 10 * 32 = 352 triangles.
std::shared_ptr<const ScalpMesh> sphereScalp(float radius, int rings, int segments) {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    points.push_back({0.0f, radius, 0.0f});
    for (int r = 1; r < rings; ++r) {
        const double theta = std::numbers::pi * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double phi = 2.0 * std::numbers::pi * s / segments;
            points.push_back({static_cast<float>(radius * std::sin(theta) * std::sin(phi)),
                              static_cast<float>(radius * std::cos(theta)),
                              static_cast<float>(radius * std::sin(theta) * std::cos(phi))});
        }
    }
    points.push_back({0.0f, -radius, 0.0f});
    // Index 0 is the north pole, hence the leading 1. The remainder closes the seam: with 16
    // segments, ringPoint(2, 16) is 1 + 16 + 0 = 17, the first point of ring 2 again.
    const auto ringPoint = [&](int r, int s) { return 1 + (r - 1) * segments + s % segments; };
    for (int s = 0; s < segments; ++s)
        triangles.push_back({0, ringPoint(1, s), ringPoint(1, s + 1)});
    for (int r = 1; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            triangles.push_back({ringPoint(r, s), ringPoint(r + 1, s), ringPoint(r + 1, s + 1)});
            triangles.push_back({ringPoint(r, s), ringPoint(r + 1, s + 1), ringPoint(r, s + 1)});
        }
    const int south = static_cast<int>(points.size()) - 1;
    for (int s = 0; s < segments; ++s)
        triangles.push_back({ringPoint(rings - 1, s), south, ringPoint(rings - 1, s + 1)});
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

std::shared_ptr<const ScalpMesh> flatPlane() {
    std::vector<Vec3f> points{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    // The order 0, 2, 1 makes the normals point to positive y; 0, 1, 2 would turn the plane upside
    // down.
    std::vector<ScalpMesh::Triangle> triangles{{0, 2, 1}, {0, 3, 2}};
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

// Goes through the closest point on the mesh, so p need not lie exactly on the surface.
StrandRoot rootOn(const ScalpMesh& plane, const Vec3f& p) {
    return plane.closestPoint(p, 1.0f).location;
}

BrushParams hardBrush(BrushMode mode, float strength, float radius) {
    BrushParams brush;
    brush.mode = mode;
    brush.strength = strength;
    brush.worldRadius = radius;
    brush.falloff.hardness = 1.0f;
    return brush;
}

// Every caller gets the same mesh, which is why it is const.
std::shared_ptr<const ScalpMesh> unitSphere() {
    static const std::shared_ptr<const ScalpMesh> sphere = sphereScalp(1.0f, 12, 16);
    return sphere;
}

namespace {

using Matrix = std::array<double, 16>;

// Returns a times b, so b is applied to a point first. Row r of column c is at index 4 * c + r,
// and out must start at zero because the inner loop adds to it.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                out[4 * c + r] += a[4 * k + r] * b[4 * c + k];
    return out;
}

// Looking from the eye at the origin, y up (the eye must not lie on the y axis).
Matrix lookAtOrigin(const Vec3f& eye) {
    const Vec3f f = normalized(-eye);
    const Vec3f s = normalized(cross(f, {0.0f, 1.0f, 0.0f}));
    const Vec3f u = cross(s, f);
    // Written column by column; the last four values move the eye to the origin. For the eye (0,
    // 0, 5) the axes stay as they are and the translation is (0, 0, -5), so the world origin lands
    // 5 units ahead on negative z.
    return {s.x, u.x, -f.x, 0.0, s.y,          u.y,          -f.y,        0.0,
            s.z, u.z, -f.z, 0.0, -dot(s, eye), -dot(u, eye), dot(f, eye), 1.0};
}

} // namespace

std::array<double, 16> perspectiveFrom(const Vec3f& eye, double aspect) {
    // Half of a 45 degree vertical field of view is pi / 8, which makes f about 2.414. The -1 in
    // the third column copies the negated view z into w, so w is negative for points behind the
    // eye.
    const double f = 1.0 / std::tan(std::numbers::pi / 8.0);
    const double n = 0.1;
    const double far = 100.0;
    const Matrix projection{f / aspect,
                            0.0,
                            0.0,
                            0.0,
                            0.0,
                            f,
                            0.0,
                            0.0,
                            0.0,
                            0.0,
                            (far + n) / (n - far),
                            -1.0,
                            0.0,
                            0.0,
                            2.0 * far * n / (n - far),
                            0.0};
    return multiply(projection, lookAtOrigin(eye));
}

std::array<double, 16> orthographicFromFront() {
    const double n = 0.1;
    const double far = 100.0;
    // The scale 0.5 shows 2 units on either side of the centre, so 64 pixels cover 4 units. Here w
    // stays 1 and depth does not affect x or y.
    const Matrix projection{0.5,
                            0.0,
                            0.0,
                            0.0,
                            0.0,
                            0.5,
                            0.0,
                            0.0,
                            0.0,
                            0.0,
                            -2.0 / (far - n),
                            0.0,
                            0.0,
                            0.0,
                            -(far + n) / (far - n),
                            1.0};
    return multiply(projection, lookAtOrigin({0.0f, 0.0f, 5.0f}));
}

ToolView frontView() { return ToolView(perspectiveFrom({0.0f, 0.0f, 5.0f}), 64.0, 64.0); }

GuideHierarchy familyHierarchy() {
    GuideHierarchy hierarchy;
    const uint32_t parents = hierarchy.addGroup("parents", 0);
    const uint32_t children = hierarchy.addGroup("children", parents);
    for (uint64_t i = 1; i <= 3; ++i) {
        const float x = 0.2f * static_cast<float>(i) - 0.4f;
        // The ids 1 to 3 are passed explicitly so that the children below, and the tests, can
        // refer to the parents by number.
        hierarchy.addGuide(parents, {{x, 0.0f, 1.0f}, {x, 0.0f, 1.5f}}, TubeSpec{}, i);
    }
    for (uint64_t i = 1; i <= 3; ++i) {
        const float x = 0.2f * static_cast<float>(i) - 0.35f;
        const uint64_t child =
            hierarchy.addChildGuide(children, i, {{x, 0.0f, 1.0f}, {x, 0.1f, 1.5f}});
        // All children end up locked and all parents unlocked, which gives tests both kinds.
        hierarchy.lockGuide(child);
    }
    return hierarchy;
}

std::vector<Vec3f> randomPoints(std::size_t count, uint32_t seed, float extent) {
    // A fixed seed repeats the points from run to run. The distribution's algorithm is left to the
    // standard library, however, so compare two computed results and do not store expected values.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-extent, extent);
    std::vector<Vec3f> points(count);
    for (Vec3f& p : points)
        p = {coordinate(random), coordinate(random), coordinate(random)};
    return points;
}

// Each thread evaluates all the points but writes only to its own row, and the rows are sized
// beforehand, so no lock is needed. An exception escaping from answer would end the program,
// because it would leave a thread function.
std::vector<std::vector<float>>
answersFromEightThreads(const std::vector<Vec3f>& points,
                        const std::function<float(const Vec3f&)>& answer) {
    std::vector<std::vector<float>> answers(8, std::vector<float>(points.size()));
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < answers.size(); ++t)
        threads.emplace_back([&, t] {
            for (std::size_t k = 0; k < points.size(); ++k) {
                // Staggers the starts so that threads work on different points at the same time.
                // With 3000 points thread 1 begins at 499 and thread 7 at 3493 % 3000 = 493. For
                // an empty list the loop body, and so the remainder by zero, is never reached.
                const std::size_t i = (k + t * 499) % points.size();
                answers[t][i] = answer(points[i]);
            }
        });
    // The threads hold references to local variables, so all must finish before the function
    // returns.
    for (std::thread& thread : threads)
        thread.join();
    return answers;
}

// Makes one guide per x, each with five points from y = 0 to y = 0.4, so the roots lie on a plane
// at y = 0.
GuideHierarchy uprightGuides(const ScalpMesh& plane, std::initializer_list<float> xs) {
    GuideHierarchy guides;
    const uint32_t group = guides.addGroup("primary", 0);
    for (const float x : xs) {
        std::vector<Vec3f> points;
        for (int i = 0; i < 5; ++i)
            points.push_back({x, 0.1f * static_cast<float>(i), 0});
        guides.addGuide(group, points, TubeSpec{});
    }
    // Runs after the last guide is added, so the one refresh covers them all.
    guides.refresh(&plane);
    return guides;
}

GuideDabInput dabAt(const Vec3f& centre, const Vec3f& step) {
    GuideDabInput dab;
    dab.centre = centre;
    dab.step = step;
    return dab;
}

} // namespace velloran::brushtest
