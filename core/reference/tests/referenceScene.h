#pragma once

#include "mesh/ScalpMesh.h"
#include "reference/PreparedView.h"
#include "reference/ReferenceCamera.h"
#include "reference/ReferenceView.h"

#include <memory>
#include <vector>

namespace velloran::testkit {

// A cap of the unit sphere around +y down to 70 degrees from the pole: `rings` rings of
// `segments` vertices (mirror-symmetric in x) and the pole, about 2 rings x segments triangles.
ScalpMesh sphereCap(int rings = 20, int segments = 50);

// The default cap with `broken` (at most 96) vertices of azimuth index 1 to 12 from ring 2 on
// moved up by 0.01, so that each and its mirror vertex find no partner: 1001 - 2 broken of the
// 1001 vertices stay paired.
ScalpMesh brokenSphereCap(int broken);

// A camera at `eye` looking at `target`, world up +y, over a width x height photo.
ReferenceCamera lookAt(const Vec3f& eye, const Vec3f& target, double focalPx, int width,
                       int height);

// The hair direction of the scene at p: along the circles of constant x, cross(x, p).
Vec3f hairDirectionAt(const Vec3f& p);

// What the camera sees of a hair layer 0.08 thick over the cap: brown stripes along the
// circles of constant x (period 0.06 in x) in front of a grey backdrop; 3 channels.
RefImage renderStripes(const ReferenceCamera& camera, int width, int height);

// Three cameras above the cap and 120 degrees apart around it (front, back left, back right),
// focal 400,
// with their rendered stripe photos.
std::vector<ReferenceView> threeStripeViews(int width = 320, int height = 240);

// A prepared view of a camera from (0, 0, 10) down -z over a 100 x 100 grid (the origin at
// pixel (50, 50)), nothing drawn, the matte and wide matte `matte` everywhere, a field of the
// grid's size with horizontal hair of confidence `confidence`.
PreparedView flatView(float matte = 1.0f, float confidence = 0.8f);

// flatView with hair in every matte on the left half of the grid only (scene x < 0).
PreparedView leftHairView();

} // namespace velloran::testkit
