/*
 * Builds shared fixtures: a flat scalp grid of quads split into triangles, and the row describing
 * a subdivision setting.
 */
#include "scalpFixtures.h"

#include "mesh/ScalpMesh.h"

namespace velloran::optest {

// The grid lies in the plane y = 0 with unit cells and has (columns + 1) * (rows + 1) points,
// stored row by row along x. A 1 by 1 grid has 4 points and the triangles {0, 1, 3} and {0, 3, 2}.
std::shared_ptr<const ScalpMesh> quadGrid(int columns, int rows, const std::string& source) {
    std::vector<Vec3f> points;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            points.push_back({static_cast<float>(c), 0.0f, static_cast<float>(r)});
    std::vector<ScalpMesh::Triangle> triangles;
    const auto at = [&](int c, int r) { return r * (columns + 1) + c; };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Both triangles share the diagonal from (c, r) to (c + 1, r + 1) and wind the same
            // way, so they face the same side.
            triangles.push_back({at(c, r), at(c + 1, r), at(c + 1, r + 1)});
            triangles.push_back({at(c, r), at(c + 1, r + 1), at(c, r + 1)});
        }
    auto mesh = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
    // One entry per cell, each standing for two triangles; this relies on the loop above adding a
    // cell's pair one after the other.
    mesh->setPolygons(std::vector<int32_t>(static_cast<std::size_t>(columns * rows), 2));
    mesh->setSubdivision(0, source);
    return mesh;
}

// The noun is placed in the description so that rows for different meshes share the rest of the
// text. The default is one of the listed choices, and the levels are strings like the other
// choices, not numbers.
SpecRow subdivisionRow(const std::string& noun) {
    return {.name = "subdivision",
            .defaultValue = std::string("matchRender"),
            .description = "Catmull-Clark levels the " + noun +
                           " is refined by, so hair sits on the surface the render draws: "
                           "matchRender takes the mesh's render subdivision (Maya: its Arnold "
                           "subdivision, else its smooth mesh preview; a groom file: the level "
                           "saved with it), off the mesh as it is",
            .animatable = false,
            .choices = {"matchRender", "off", "1", "2", "3"}};
}

} // namespace velloran::optest
