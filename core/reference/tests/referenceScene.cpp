/*
 * Builds the synthetic scene that tests share: a cap of the unit sphere, cameras around it,
 * ray-cast photos of striped hair over it, and prepared views filled by hand. Mesh and photos
 * agree because both use capAngle and the same world frame, with +y through the pole. lookAt and
 * renderStripes feed threeStripeViews, while flatView is the base of leftHairView. Nothing is
 * random, so the results repeat from run to run.
 */
#include "referenceScene.h"

#include <cmath>
#include <limits>

namespace velloran::testkit {

namespace {

constexpr float pi = 3.14159265358979f;
constexpr float capAngle = 70.0f * pi / 180.0f;

// The polar angle is measured from +y and the azimuth from +x towards +z; the result has length 1.
Vec3f onSphere(float polar, float azimuth) {
    return {std::sin(polar) * std::cos(azimuth), std::cos(polar),
            std::sin(polar) * std::sin(azimuth)};
}

} // namespace

// Vertex 0 is the pole and ring r starts at 1 + (r - 1) x segments. The defaults give 1 + 20 x 50
// = 1001 vertices and 50 + 19 x 100 = 1950 triangles.
ScalpMesh sphereCap(int rings, int segments) {
    std::vector<Vec3f> points{{0.0f, 1.0f, 0.0f}};
    for (int r = 1; r <= rings; ++r)
        for (int s = 0; s < segments; ++s)
            points.push_back(
                onSphere(capAngle * static_cast<float>(r) / static_cast<float>(rings),
                         2.0f * pi * static_cast<float>(s) / static_cast<float>(segments)));
    // The modulo closes the ring: with 50 segments, at(1, 50) is vertex 1 again, so the last
    // triangles join the first vertices. r must be at least 1, as the pole is not part of a ring.
    const auto at = [segments](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
    std::vector<ScalpMesh::Triangle> triangles;
    // Wound so that the normals point out of the sphere.
    for (int s = 0; s < segments; ++s)
        triangles.push_back({0, at(1, s + 1), at(1, s)});
    // Splits each quad between rings r and r + 1 along the diagonal from (r, s + 1) to (r + 1, s).
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            triangles.push_back({at(r, s), at(r, s + 1), at(r + 1, s)});
            triangles.push_back({at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
        }
    return ScalpMesh(std::move(points), std::move(triangles));
}

ScalpMesh brokenSphereCap(int broken) {
    const ScalpMesh whole = sphereCap();
    std::vector<Vec3f> points = whole.points();
    // The mirror in x takes azimuth index s to 25 - s, so indices 1 to 12 never hit each other's
    // partners. k = 13 gives ring 3, segment 2, vertex 1 + 2 x 50 + 2 = 103. The 50 must stay
    // equal to the default segment count of sphereCap.
    for (int k = 0; k < broken; ++k) {
        const int ring = 2 + k / 12, segment = 1 + k % 12; // partners 13 to 24 stay whole
        points[static_cast<std::size_t>(1 + (ring - 1) * 50 + segment)].y += 0.01f;
    }
    return ScalpMesh(std::move(points), whole.triangles());
}

ReferenceCamera lookAt(const Vec3f& eye, const Vec3f& target, double focalPx, int width,
                       int height) {
    // The camera looks along its own -z, so its third axis points from the target back to the eye.
    // The eye must differ from the target and not lie straight above or below it, or a cross
    // product here vanishes.
    const Vec3f backward = normalized(eye - target);
    const Vec3f right = normalized(cross({0.0f, 1.0f, 0.0f}, backward));
    const Vec3f up = cross(backward, right);
    ReferenceCamera camera;
    const Vec3f axes[3] = {right, up, backward};
    for (int c = 0; c < 3; ++c) {
        // The axes become the columns of the matrix, so it turns camera directions into world
        // directions.
        camera.rotation[0][static_cast<std::size_t>(c)] = axes[c].x;
        camera.rotation[1][static_cast<std::size_t>(c)] = axes[c].y;
        camera.rotation[2][static_cast<std::size_t>(c)] = axes[c].z;
    }
    camera.position = {eye.x, eye.y, eye.z};
    camera.focalPx = focalPx;
    camera.imageWidth = width;
    camera.imageHeight = height;
    return camera;
}

// The cross product is (0, -p.z, p.y), which gives +z at the pole. It vanishes on the x axis,
// which the cap does not reach: its lowest y is cos(70 degrees), about 0.34.
Vec3f hairDirectionAt(const Vec3f& p) { return normalized(cross({1.0f, 0.0f, 0.0f}, p)); }

RefImage renderStripes(const ReferenceCamera& camera, int width, int height) {
    RefImage image = zeroImage(width, height, 3);
    const Vec3f eye = camera.eye();
    // 1.08 is the outer surface of the hair layer. The focal length is used unscaled, so width and
    // height should be the image size of the camera.
    const float radius = 1.08f, f = static_cast<float>(camera.focalPx);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float sx = (static_cast<float>(x) + 0.5f - static_cast<float>(width) / 2.0f) / f;
            const float sy = (static_cast<float>(y) + 0.5f - static_cast<float>(height) / 2.0f) / f;
            // Image y runs down while axis 1 points up, hence the minus sign; the view direction
            // is minus axis 2.
            const Vec3f ray =
                normalized(sx * camera.axis(0) - sy * camera.axis(1) - camera.axis(2));
            float colour[3] = {0.5f, 0.5f, 0.55f};
            // With a unit ray the sphere equation is t^2 + 2 b t + c = 0, so the roots are -b -+
            // sqrt(b^2 - c), and the smaller one is the side facing the eye.
            const float b = dot(eye, ray), c = dot(eye, eye) - radius * radius;
            const float disc = b * b - c;
            if (disc > 0.0f) {
                const Vec3f hit = eye + ray * (-b - std::sqrt(disc));
                // The layer ends 0.03 radians below the rim of the mesh, at y of about 0.339. A
                // ray whose near hit is lower keeps the backdrop colour.
                if (hit.y >= radius * std::cos(capAngle + 0.03f)) {
                    // Runs from 0.1 to 1: hit.x = 0.015 gives 1 and hit.x = 0.045 gives 0.1. It
                    // depends on x alone, so the stripes follow hairDirectionAt.
                    const float stripe = 0.55f + 0.45f * std::sin(2.0f * pi * hit.x / 0.06f);
                    colour[0] = 0.45f * stripe;
                    colour[1] = 0.28f * stripe;
                    colour[2] = 0.15f * stripe;
                }
            }
            for (int k = 0; k < 3; ++k)
                image.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(x)) *
                                 3 +
                             static_cast<std::size_t>(k)] = colour[k];
        }
    return image;
}

std::vector<ReferenceView> threeStripeViews(int width, int height) {
    const Vec3f target{0.0f, 0.6f, 0.0f};
    // All three eyes are 3.5 from the y axis at height 2.5, and the back two mirror each other in
    // x.
    const Vec3f eyes[3] = {{0.0f, 2.5f, 3.5f}, {-3.03f, 2.5f, -1.75f}, {3.03f, 2.5f, -1.75f}};
    std::vector<ReferenceView> views;
    for (const Vec3f& eye : eyes) {
        ReferenceView view;
        // The focal length does not follow the size, so a larger width or height widens the view
        // instead of enlarging the cap.
        view.camera = lookAt(eye, target, 400.0, width, height);
        view.image = renderStripes(view.camera, width, height);
        views.push_back(std::move(view));
    }
    return views;
}

PreparedView flatView(float matte, float confidence) {
    PreparedView view;
    view.camera.position = {0.0, 0.0, 10.0};
    // At distance 10 a focal length of 1000 maps one scene unit to 100 pixels, so the grid spans x
    // and y from -0.5 to 0.5 at z = 0.
    view.camera.focalPx = 1000.0;
    view.camera.imageWidth = 100.0;
    view.camera.imageHeight = 100.0;
    view.width = 100;
    view.height = 100;
    view.matte = zeroImage(100, 100, 1);
    std::fill(view.matte.pixels.begin(), view.matte.pixels.end(), matte);
    // Copied after the fill, so all three mattes hold the same value.
    view.wideMatte = view.matte;
    view.coreMatte = view.matte;
    // Infinite depth means that no scalp surface was drawn in front of anything.
    view.depth.assign(100 * 100, std::numeric_limits<float>::infinity());
    view.scalpCover.assign(100 * 100, 0);
    view.scalpDistance.assign(100 * 100, 0.0f);
    view.depthTolerance = 0.1f;
    auto field = std::make_shared<OrientationField>(zeroOrientationField(100, 100));
    // There are two floats per pixel. Setting the first and leaving the second at zero gives a
    // horizontal vector whose length is the confidence.
    for (std::size_t p = 0; p < 100 * 100; ++p)
        field->vectors[2 * p] = confidence;
    view.field = field;
    return view;
}

PreparedView leftHairView() {
    PreparedView view = flatView();
    // Column 50 has its centre at 50.5, just right of scene x = 0, so it is the first one cleared.
    // The orientation field keeps its confidence on both halves.
    for (RefImage* matte : {&view.matte, &view.wideMatte, &view.coreMatte})
        for (int y = 0; y < 100; ++y)
            for (int x = 50; x < 100; ++x)
                matte->pixels[static_cast<std::size_t>(y * 100 + x)] = 0.0f;
    return view;
}

} // namespace velloran::testkit
