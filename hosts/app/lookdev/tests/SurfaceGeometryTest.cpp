/*
 * Checks how a triangle mesh and its surface settings become render vertices, how occlusion is
 * found by casting rays, and how an eye is built from two spheres. buildSurfaceMesh walks the
 * triangle corners, welds those that agree and writes one block of floats for each vertex; the
 * small helpers below read those blocks back by offset, so a change of layout must be made in them
 * too. Expected counts and values come from simple shapes such as a cube, a flat grid and a
 * sphere, where they can be worked out by hand.
 */
#include "app/lookdev/SurfaceGeometry.h"

#include "app/lookdev/SurfaceMaterial.h"
#include "mesh/ScalpMesh.h"
#include "strands/tests/vec3Expect.h"
#include "surfaceMeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <stdexcept>
#include <vector>

namespace velloran::app {
namespace {

using surfacetest::flatGrid;
using surfacetest::weldedSphere;

// Within a vertex the floats are position 0-2, normal 3-5, tangent 6-8, tangent sign 9, UV 10-11,
// occlusion 12 and curvature 13.
Vec3f vertexNormal(const SurfaceMesh& m, std::size_t v) {
    const float* o = m.vertices.data() + surfaceVertexFloats * v;
    return {o[3], o[4], o[5]};
}
Vec3f vertexTangent(const SurfaceMesh& m, std::size_t v) {
    const float* o = m.vertices.data() + surfaceVertexFloats * v;
    return {o[6], o[7], o[8]};
}
float vertexValue(const SurfaceMesh& m, std::size_t v, std::size_t k) {
    return m.vertices[surfaceVertexFloats * v + k];
}
std::size_t vertexCount(const SurfaceMesh& m) { return m.vertices.size() / surfaceVertexFloats; }

// Just the mesh is set. Corner normals and occlusion keep their defaults, so the tests that use
// this exercise the fallbacks of buildSurfaceMesh unless they fill those in.
Surface surfaceOf(std::shared_ptr<const ScalpMesh> mesh) {
    Surface s;
    s.mesh = std::move(mesh);
    return s;
}

// The unit cube, two triangles per face, each face's triangles facing out.
std::shared_ptr<const ScalpMesh> cube() {
    std::vector<Vec3f> p{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Corners run counter-clockwise seen from outside: for {0, 2, 1} the edges (1, 1, 0) and (1,
    // 0, 0) have the cross product (0, 0, -1), which points down and out of the bottom face.
    std::vector<ScalpMesh::Triangle> t{{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7},
                                       {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                                       {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    return std::make_shared<const ScalpMesh>(std::move(p), std::move(t));
}

TEST(VertexNormals, WeighTrianglesByAreaAndLeaveLoosePointsZero) {
    // A triangle of area 2 facing +z and one of area 1 facing -y share the edge 0-1.
    const ScalpMesh mesh({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {5, 5, 5}},
                         {{0, 1, 2}, {0, 1, 3}});
    const std::vector<Vec3f> n = vertexNormals(mesh);
    ASSERT_EQ(n.size(), 5u);
    // The cross product of two edges is twice the triangle's area long, so the triangles add (0,
    // 0, 4) and (0, -2, 0) at the shared points.
    EXPECT_TRUE(vec3Near(n[0], normalized({0, -2, 4}), 1e-6f));
    EXPECT_TRUE(vec3Near(n[2], {0, 0, 1}, 1e-6f));
    EXPECT_TRUE(vec3Near(n[3], {0, -1, 0}, 1e-6f));
    // Point 4 is in no triangle. Its sum stays zero and must not be normalised into NaN.
    EXPECT_EQ(n[4], (Vec3f{0, 0, 0}));
}

TEST(SurfaceMeshWelding, CubeWeldsByFaceNormalsOrIntoItsCorners) {
    EXPECT_TRUE(buildSurfaceMesh(Surface{}).vertices.empty());
    EXPECT_TRUE(buildSurfaceMesh(Surface{}).indices.empty());

    Surface faceted = surfaceOf(cube());
    for (const ScalpMesh::Triangle& tri : faceted.mesh->triangles()) {
        const std::vector<Vec3f>& p = faceted.mesh->points();
        const Vec3f n = normalized(cross(p[tri[1]] - p[tri[0]], p[tri[2]] - p[tri[0]]));
        // Both triangles of a face get the same normal, so they share two corners and a face needs
        // 4 vertices: 6 x 4 = 24. The indices stay at 12 x 3 = 36.
        faceted.cornerNormals.insert(faceted.cornerNormals.end(), {n, n, n});
    }
    const SurfaceMesh flat = buildSurfaceMesh(faceted);
    EXPECT_EQ(vertexCount(flat), 24u);
    EXPECT_EQ(flat.indices.size(), 36u);

    // Corner normals of the wrong count are not used.
    faceted.cornerNormals.pop_back();
    const SurfaceMesh rounded = buildSurfaceMesh(faceted);
    ASSERT_EQ(vertexCount(rounded), 8u);
    ASSERT_EQ(rounded.indices.size(), 36u);
    // First use orders the vertices: the first triangle's corners are 0, 1, 2.
    EXPECT_EQ(rounded.indices[0], 0u);
    EXPECT_EQ(rounded.indices[1], 1u);
    EXPECT_EQ(rounded.indices[2], 2u);
    for (std::size_t v = 0; v < 8; ++v) {
        SCOPED_TRACE(v);
        const Vec3f n = vertexNormal(rounded, v);
        // Without UVs there is no texture direction to follow, so the tangent comes from crossing
        // an axis with the normal. Near the y axis that product would vanish, hence the switch to
        // x. On this cube a corner normal's y is at most 2 / sqrt(6), about 0.82, so the y axis
        // serves throughout.
        const Vec3f axis = std::abs(n.y) < 0.9f ? Vec3f{0, 1, 0} : Vec3f{1, 0, 0};
        EXPECT_TRUE(vec3Near(vertexTangent(rounded, v), normalized(cross(axis, n)), 1e-6f));
        EXPECT_EQ(vertexValue(rounded, v, 9), 1.0f);  // sign
        EXPECT_EQ(vertexValue(rounded, v, 10), 0.0f); // no UVs
        EXPECT_EQ(vertexValue(rounded, v, 11), 0.0f);
        EXPECT_EQ(vertexValue(rounded, v, 12), 1.0f); // no occlusion
    }
}

TEST(SurfaceMeshWelding, ComparesKeysByValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        Vec3f second; // the second triangle's normal at the shared points
        std::size_t vertices;
    } cases[] = {
        {"the same normal", {0, 0, 1}, 4},
        {"negative zero", {-0.0f, -0.0f, 1}, 4},
        {"another normal", {0, 1, 0}, 6},
        {"a NaN never matches", {nan, 0, 1}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = surfaceOf(std::make_shared<const ScalpMesh>(
            std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
            std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}}));
        const Vec3f up{0, 0, 1};
        // The second triangle is {0, 2, 3}, so entries 3 and 4 belong to the shared points 0 and
        // 2.
        s.cornerNormals = {up, up, up, c.second, c.second, up};
        EXPECT_EQ(vertexCount(buildSurfaceMesh(s)), c.vertices);
    }
    // A NaN corner makes a new vertex each time it is met.
    Surface twice = surfaceOf(
        std::make_shared<const ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
                                          std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 1, 2}}));
    const Vec3f bad{nan, 0, 1};
    twice.cornerNormals = {bad, bad, bad, bad, bad, bad};
    // Both triangles use the same points with the same NaN bits, so a comparison by bytes would
    // give 3 vertices instead of 6.
    EXPECT_EQ(vertexCount(buildSurfaceMesh(twice)), 6u);
}

TEST(SurfaceMeshVertices, CarryUvTangentsOcclusionAndCurvature) {
    const struct {
        const char* name;
        float uScale; // u = uScale x, v = y
        Vec3f tangent;
        float sign;
    } cases[] = {{"uv along x and y", 1.0f, {1, 0, 0}, 1.0f},
                 {"u mirrored", -1.0f, {-1, 0, 0}, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture returns a shared mesh, so a copy of our own is made before its UVs are set.
        auto mesh = std::make_shared<ScalpMesh>(*flatGrid(2, 1.0f));
        std::vector<ScalpMesh::Uv> uvs;
        // UVs are stored per triangle corner and not per point, so they are pushed in the order in
        // which the triangles list their corners.
        for (const ScalpMesh::Triangle& tri : mesh->triangles())
            for (int32_t v : tri)
                uvs.push_back({c.uScale * mesh->points()[v].x, mesh->points()[v].y});
        mesh->setCornerUvs(std::move(uvs));
        Surface s = surfaceOf(mesh);
        // Points past the end of a short occlusion list count as fully open, so point 4 reads 1
        // below.
        s.occlusion = {0.25f, 0.5f}; // points 0 and 1 only
        const SurfaceMesh m = buildSurfaceMesh(s);
        ASSERT_EQ(vertexCount(m), 9u);
        for (std::size_t v = 0; v < 9; ++v) {
            SCOPED_TRACE(v);
            EXPECT_TRUE(vec3Near(vertexNormal(m, v), {0, 0, 1}, 1e-6f));
            EXPECT_TRUE(vec3Near(vertexTangent(m, v), c.tangent, 1e-5f));
            EXPECT_EQ(vertexValue(m, v, 9), c.sign);
            EXPECT_EQ(vertexValue(m, v, 13), 0.0f) << "a flat mesh does not bend";
        }
        // Welded in order of first use: the first corners are points 0, 1 and 4.
        EXPECT_EQ(vertexValue(m, 0, 12), 0.25f);
        EXPECT_EQ(vertexValue(m, 1, 12), 0.5f);
        EXPECT_EQ(vertexValue(m, 2, 12), 1.0f);
        EXPECT_EQ((Vec3f{vertexValue(m, 2, 0), vertexValue(m, 2, 1), vertexValue(m, 2, 2)}),
                  (Vec3f{0.5f, 0.5f, 0}));
        EXPECT_EQ(vertexValue(m, 2, 10), c.uScale * 0.5f);
        EXPECT_EQ(vertexValue(m, 2, 11), 0.5f);
    }
}

TEST(SurfaceMeshVertices, SphereCurvatureIsOneOverItsRadius) {
    const SurfaceMesh m = buildSurfaceMesh(surfaceOf(weldedSphere(2.0f, 64, 48)));
    // 48 bands leave 47 rings between the poles, each of 64 vertices, plus one vertex for each
    // pole: 3010.
    ASSERT_EQ(vertexCount(m), 64u * 47u + 2u);
    // The pole fans' thin triangles skew their normals: a pole and its first ring read up to
    // 17 % high, as the edge formula gives there; everywhere else is within 5 %.
    double sum = 0.0;
    for (std::size_t v = 0; v < vertexCount(m); ++v) {
        const float curvature = vertexValue(m, v, 13);
        sum += curvature;
        const float z = std::abs(vertexValue(m, v, 2));
        // The limit lies halfway between the first ring, 3.75 degrees from the pole, and the
        // second, at 7.5 degrees. It leaves out the pole and first ring at both ends, since z is
        // taken without its sign.
        if (z < 2.0f * std::cos(1.5f * std::numbers::pi_v<float> / 48)) {
            EXPECT_NEAR(curvature, 0.5f, 0.025f) << v;
        }
    }
    // The mean covers the poles too; they are so few vertices that it still stays within 5 % of 1
    // / 2.
    EXPECT_NEAR(sum / static_cast<double>(vertexCount(m)), 0.5, 0.025);
}

TEST(VertexOcclusion, IsOpenWithoutRaysOrOccluders) {
    const auto grid = flatGrid(4, 1.0f);
    const auto plane = flatGrid(1, 400.0f, 1.0f);
    const std::vector<float> ones(grid->points().size(), 1.0f);
    // No rays, a negative count, an empty list and a null occluder must each give exactly 1, so a
    // division by the ray count may not happen when it is zero.
    EXPECT_EQ(vertexOcclusion(*grid, {plane}, 0, 10.0f), ones);
    EXPECT_EQ(vertexOcclusion(*grid, {plane}, -3, 10.0f), ones);
    EXPECT_EQ(vertexOcclusion(*grid, {}, 16, 10.0f), ones);
    EXPECT_EQ(vertexOcclusion(*grid, {nullptr}, 16, 10.0f), ones);
    // Lifted off the surface, a mesh does not hide itself.
    EXPECT_EQ(vertexOcclusion(*grid, {grid}, 16, 10.0f), ones);
}

TEST(VertexOcclusion, CountsHitsNearerThanTheMaximumDistance) {
    // A wide plane one unit over the grid's middle covers its upper hemisphere.
    const auto grid = flatGrid(4, 1.0f);
    std::vector<Vec3f> corners{{-200, -200, 1}, {200, -200, 1}, {200, 200, 1}, {-200, 200, 1}};
    const auto plane = std::make_shared<const ScalpMesh>(
        std::move(corners), std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
    // The null entry comes first, so it must be skipped without ending the search. A ray at
    // elevation e meets the plane at a distance of 1 / sin(e), so rays lower than about 0.6
    // degrees pass the limit of 100; the small allowance of 0.02 leaves room for them.
    const std::vector<float> near = vertexOcclusion(*grid, {nullptr, plane}, 64, 100.0f);
    for (std::size_t p = 0; p < near.size(); ++p)
        EXPECT_LT(near[p], 0.02f) << p;
    // The plane is about 1 away even straight up, so with a limit of 0.9 no ray counts as blocked.
    const std::vector<float> beyond = vertexOcclusion(*grid, {plane}, 64, 0.9f);
    EXPECT_EQ(beyond, std::vector<float>(grid->points().size(), 1.0f));
}

TEST(SphereSurface, HasItsRingsVerticesAndTriangles) {
    SurfaceMaterial material;
    material.kind = 2;
    // Forward is given with length 2 and must come back as a unit vector.
    const Surface eye = sphereSurface({1, 2, 3}, {0, 0, 2}, {0, 1, 0}, 0.5f, material, 48, 64);
    ASSERT_NE(eye.mesh, nullptr);
    EXPECT_EQ(eye.name, "eye");
    EXPECT_TRUE(eye.isEye);
    EXPECT_EQ(eye.material, material);
    EXPECT_EQ(eye.eyeCenter, (Vec3f{1, 2, 3}));
    EXPECT_EQ(eye.eyeForward, (Vec3f{0, 0, 1}));
    EXPECT_EQ(eye.eyeUp, (Vec3f{0, 1, 0}));
    EXPECT_EQ(eye.eyeRadius, 0.5f);
    EXPECT_TRUE(eye.castsShadows);
    EXPECT_EQ(eye.revision, 1u);
    // A ring of 64 segments has 65 points because the seam point is there twice, once for each end
    // of the UV range. The 50 rings form 49 bands: the 47 inner ones have 128 triangles each and
    // the two at the poles have 64, which makes 6144.
    EXPECT_EQ(eye.mesh->points().size(), 3250u); // 50 rings of 65
    EXPECT_EQ(eye.mesh->triangles().size(), 6144u);
    EXPECT_EQ(eye.cornerNormals.size(), 3u * 6144u);
    EXPECT_EQ(eye.mesh->cornerUvs().size(), 3u * 6144u);

    // The cornea's apex looks along forward: 0.4454 + 0.65 radii from the centre.
    float apex = 0.0f;
    // Forward is +z and the centre is at z = 3, so p.z - 3 is the distance along the view axis.
    for (const Vec3f& p : eye.mesh->points())
        apex = std::max(apex, p.z - 3.0f);
    EXPECT_NEAR(apex / 0.5f, 1.0954f, 1e-4f);
}

TEST(SphereSurface, LimbusLiesOnBothSpheresAndNoTriangleIsFlat) {
    const Surface eye = sphereSurface({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1.0f, {}, 48, 64);
    // The limbus is the circle at z = 0.871 on the unit sphere, with a squared radius of 1 -
    // 0.871^2 = 0.2414. A sphere of radius 0.65 through that circle has its centre sqrt(0.4225 -
    // 0.2414), about 0.4256, behind it, at 0.4454.
    const double corneaCentre = 0.871 - std::sqrt(0.65 * 0.65 - (1.0 - 0.871 * 0.871));
    int limbus = 0;
    for (const Vec3f& p : eye.mesh->points()) {
        if (std::abs(p.z - 0.871f) > 1e-4f)
            continue;
        ++limbus;
        EXPECT_NEAR(length(p), 1.0, 1e-6);
        EXPECT_NEAR(std::hypot(p.x, p.y, p.z - corneaCentre), 0.65, 1e-6);
    }
    // One ring of 65 points, so the eyeball and the cornea share the ring where they meet and it
    // is not doubled.
    EXPECT_EQ(limbus, 65);
    // The points of a pole ring coincide, so a full quad there would give a triangle without area.
    for (float area : eye.mesh->triangleAreas())
        EXPECT_GT(area, 0.0f);
    for (const Vec3f& n : eye.cornerNormals)
        EXPECT_NEAR(length(n), 1.0f, 1e-5f);
}

TEST(SphereSurface, FrameStaysOrthonormalWhenForwardIsAlongUp) {
    // In these cases forward is along up, against it, or up is zero, so their cross product
    // vanishes and cannot give a side direction. Another axis must step in, and eyeUp is then no
    // longer the up that was passed.
    const struct {
        Vec3f forward;
        Vec3f up;
    } cases[] = {{{0, 3, 0}, {0, 1, 0}},
                 {{0, -1, 0}, {0, 1, 0}},
                 {{1, 0, 0}, {1, 0, 0}},
                 {{1, 1, 0}, {0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward << " " << c.up);
        const Surface eye = sphereSurface({0, 0, 0}, c.forward, c.up, 1.0f, {}, 8, 12);
        EXPECT_NEAR(length(eye.eyeForward), 1.0f, 1e-6f);
        EXPECT_NEAR(length(eye.eyeUp), 1.0f, 1e-6f);
        EXPECT_NEAR(dot(eye.eyeForward, eye.eyeUp), 0.0f, 1e-6f);
        for (float area : eye.mesh->triangleAreas())
            EXPECT_GT(area, 0.0f);
    }
}

TEST(SphereSurface, RefusesFewerThanOneSegment) {
    // Each of the two segment counts is refused on its own when it is zero.
    EXPECT_THROW(sphereSurface({}, {0, 0, 1}, {0, 1, 0}, 1.0f, {}, 0, 8), std::invalid_argument);
    EXPECT_THROW(sphereSurface({}, {0, 0, 1}, {0, 1, 0}, 1.0f, {}, 8, 0), std::invalid_argument);
}

} // namespace
} // namespace velloran::app
