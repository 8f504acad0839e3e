#pragma once

#include "brush/BrushToolSettings.h"
#include "brush/ToolView.h"
#include "brush/guideDab.h"
#include "guides/GuideHierarchy.h"
#include "mesh/ScalpMesh.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace velloran::brushtest {

// The message of what the call throws, "(nothing thrown)" when it returns.
std::string thrownMessage(const std::function<void()>& call);

// A sphere of the radius at the origin: `rings` bands of `segments` quads, poles fanned.
std::shared_ptr<const ScalpMesh> sphereScalp(float radius, int rings, int segments);
// The unit sphere of a few hundred triangles the brush tests share.
std::shared_ptr<const ScalpMesh> unitSphere();

// The square [-1, 1]² of z = 0 in two triangles, UVs from x and y.
const ScalpMesh& twoTriangleScalp();

// The 2 x 2 square of y = 0 around the origin, facing +y.
std::shared_ptr<const ScalpMesh> flatPlane();
// The root on the plane nearest p.
StrandRoot rootOn(const ScalpMesh& plane, const Vec3f& p);

// A brush of the mode and strength with a hard falloff: weight 1 anywhere inside the radius.
BrushParams hardBrush(BrushMode mode, float strength, float radius);

// Perspective (45 degrees vertically, near 0.1, far 100) times a view from `eye` toward the
// origin with y up, column-major.
std::array<double, 16> perspectiveFrom(const Vec3f& eye, double aspect = 1.0);
// Orthographic of half-size 2 (near 0.1, far 100) looking down -z from z = 5.
std::array<double, 16> orthographicFromFront();
// The camera at (0, 0, 5) looking at the origin, 64 x 64 pixels.
ToolView frontView();

// Groups "parents" (root) with guides 1, 2, 3 along +z from the sphere's front and "children"
// under it with a locked child of each parent.
GuideHierarchy familyHierarchy();

// One "primary" group of upright 5-point guides (0.1 apart) rooted at (x, 0, 0) on the plane.
GuideHierarchy uprightGuides(const ScalpMesh& plane, std::initializer_list<float> xs);

// A guide dab input at the centre moving by the step, everything else as default.
GuideDabInput dabAt(const Vec3f& centre, const Vec3f& step);

// Points drawn evenly from the cube [-extent, extent]^3.
std::vector<Vec3f> randomPoints(std::size_t count, uint32_t seed, float extent);
// The answers of `answer` at every point from each of 8 std::threads at once, each thread
// walking the points from another start so that the same entries are asked for together.
std::vector<std::vector<float>>
answersFromEightThreads(const std::vector<Vec3f>& points,
                        const std::function<float(const Vec3f&)>& answer);

} // namespace velloran::brushtest
