/*
 * Projects the edges of small meshes through a fixed front camera and checks which are drawn, as a
 * wireframe or as a silhouette. All meshes use the corners of one unit square, so the expected
 * pixels can be worked out by hand. Winding decides whether a triangle faces the camera, and
 * polygon grouping decides whether a diagonal counts as an edge.
 */
#include "reference/meshOverlayLines.h"

#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace velloran {
namespace {

// Looking down -z from (0, 0, 10), 100 pixels per unit at z = 0, the origin at pixel (50, 50).
ReferenceCamera frontCamera() {
    ReferenceCamera camera;
    camera.position = {0.0, 0.0, 10.0};
    camera.focalPx = 1000.0;
    camera.imageWidth = 100.0;
    camera.imageHeight = 100.0;
    return camera;
}

// The corners project to (50, 50), (150, 50), (150, -50) and (50, -50). Three lie outside the 100
// x 100 image, yet the tests count all edges, so segments are not clipped to it.
const std::vector<Vec3f> quadPoints = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// The drawn edges as pixel pairs rounded to whole pixels.
std::set<std::pair<std::pair<int, int>, std::pair<int, int>>>
edgesOf(const std::vector<OverlaySegment>& segments) {
    // A set counts distinct edges; an edge drawn twice would show once.
    std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> edges;
    for (const OverlaySegment& s : segments)
        edges.insert({{static_cast<int>(std::lround(s.x0)), static_cast<int>(std::lround(s.y0))},
                      {static_cast<int>(std::lround(s.x1)), static_cast<int>(std::lround(s.y1))}});
    return edges;
}

TEST(MeshOverlayLines, SingleTriangleFacingOrNot) {
    const ScalpMesh facing(quadPoints, {{0, 1, 2}});
    // Swapping two corners turns the normal to -z, away from the camera.
    const ScalpMesh away(quadPoints, {{0, 2, 1}});
    for (bool silhouette : {true, false}) {
        // Every edge of a lone triangle is a border, so both modes draw the same three.
        EXPECT_EQ(meshOverlayLines(facing, frontCamera(), silhouette).size(), 3u) << silhouette;
        EXPECT_TRUE(meshOverlayLines(away, frontCamera(), silhouette).empty()) << silhouette;
    }
}

TEST(MeshOverlayLines, PolygonDiagonalsAreNeverDrawn) {
    ScalpMesh quad(quadPoints, {{0, 1, 2}, {0, 2, 3}});
    // Joins both triangles in one polygon, which makes the edge they share an inner diagonal.
    quad.setPolygons({2});
    // Ends are compared in this order, lower x first. The wireframe below finds the key once,
    // which shows that the zero counts are not due to swapped ends.
    const auto diagonal = std::make_pair(std::make_pair(50, 50), std::make_pair(150, -50));
    for (bool silhouette : {true, false}) {
        const auto edges = edgesOf(meshOverlayLines(quad, frontCamera(), silhouette));
        EXPECT_EQ(edges.size(), 4u) << silhouette;
        EXPECT_EQ(edges.count(diagonal), 0u) << silhouette;
    }
    ScalpMesh twoPolygons(quadPoints, {{0, 1, 2}, {0, 2, 3}});
    const auto wireframe = edgesOf(meshOverlayLines(twoPolygons, frontCamera(), false));
    // Four sides plus the diagonal, now a border between two polygons. In silhouette mode it drops
    // out because both sides of it face the camera.
    EXPECT_EQ(wireframe.size(), 5u);
    EXPECT_EQ(wireframe.count(diagonal), 1u);
    EXPECT_EQ(edgesOf(meshOverlayLines(twoPolygons, frontCamera(), true)).size(), 4u);
}

TEST(MeshOverlayLines, SortedAndRepeatable) {
    const ScalpMesh quad(quadPoints, {{0, 1, 2}, {0, 2, 3}});
    const auto first = meshOverlayLines(quad, frontCamera(), false);
    EXPECT_EQ(meshOverlayLines(quad, frontCamera(), false), first);
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end(), [](const auto& l, const auto& r) {
        return std::tie(l.x0, l.y0, l.x1, l.y1) < std::tie(r.x0, r.y0, r.x1, r.y1);
    }));
}

TEST(MeshOverlayLines, NothingWithoutTrianglesOrBehindTheCamera) {
    EXPECT_TRUE(meshOverlayLines(ScalpMesh(), frontCamera(), false).empty());
    ReferenceCamera behind = frontCamera();
    behind.position = {0.0, 0.0, -10.0}; // still looking down -z, away from the mesh
    // This winding faces the moved camera, so the empty result comes from the mesh lying behind it
    // and not from facing away.
    const ScalpMesh quad(quadPoints, {{0, 2, 1}});
    EXPECT_TRUE(meshOverlayLines(quad, behind, false).empty());
}

} // namespace
} // namespace velloran
