#pragma once

#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;
struct DisplayGeometry;

namespace test {

// Groups "Main" (1, root), "Child" (2, under Main) and "Fine" (3, under Child); guides 10 in
// Main (3 points, "len" 0.5), 20 in Child under 10 (3 points, "len" 2, "freeze" 1), 30 in Fine
// under 20 (2 points, "freeze" 0.2) and 40 in Fine under 20 (2 points, freezing by inheritance).
std::shared_ptr<GuideHierarchy> threeLevelHierarchy();

// Appends a guide as stored data (no derivation) and re-indexes.
void appendGuide(GuideHierarchy& hierarchy, uint64_t id, uint32_t group, uint64_t parent,
                 std::vector<Vec3f> points);

// A group of that id under the parent (0: a root group), appended as stored data.
void appendGroup(GuideHierarchy& hierarchy, uint32_t id, const char* name, uint32_t parent);

// pointCount points on a grid of 50 columns at the spacing in the y = 0 plane (x across, z
// down the rows), the last row partial, triangles facing +y over the full rows only.
std::shared_ptr<const ScalpMesh> gridScalp(uint64_t pointCount, float spacing = 0.02f);

// A pin or sink at the surface point nearest to p; directions in world space.
FlowPin pinAt(const ScalpMesh& scalp, const Vec3f& p, const Vec3f& direction, int32_t line,
              int32_t seq);
FlowSink sinkAt(const ScalpMesh& scalp, const Vec3f& p, float angleDegrees, float radius);

// Pins on lines 0 (order numbers 0 to 2) and 1 (0 and 1) pointing along +x, and a part (0°), a
// converging sink (180°) and a whorl (70°) of radius 0.1, all inside the first 58 rows of a
// grid scalp of spacing 0.02.
FlowSet twoLinesThreeSinks(const ScalpMesh& scalp);

// Runs of a line geometry's vertices joined by its index pairs, in vertex order.
struct PolylineSpan {
    uint64_t first = 0;
    uint64_t count = 0;
};
std::vector<PolylineSpan> polylineSpans(const DisplayGeometry& geometry);

// Each component within the tolerance, as a test expectation.
void expectNear(const Vec3f& got, const Vec3f& want, float tolerance = 1e-5f);

// Vertex i's position, normal or colour (RGB of RGBA).
Vec3f positionOf(const DisplayGeometry& geometry, uint64_t i);
Vec3f normalOf(const DisplayGeometry& geometry, uint64_t i);
Vec3f colorOf(const DisplayGeometry& geometry, uint64_t i);

} // namespace test
} // namespace velloran
