/*
 * Checks how a ReferenceTracer decides from its prepared views whether a point lies on hair, and
 * what direction evidence it gathers there. Each test fills `tracer.views` with synthetic views
 * and queries `hasHairAt` or `sample`; several then edit a view or the symmetry in place and query
 * again, so later expectations depend on earlier edits. The last test turns the accumulated tensor
 * back into a known 3D line.
 */
#include "reference/ReferenceTracer.h"

#include "reference/smallestEigenvector.h"
#include "referenceScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

TEST(ReferenceTracer, HasHairWhereAViewSeesTheCoreMatte) {
    ReferenceTracer tracer;
    tracer.views.push_back(testkit::leftHairView());
    EXPECT_TRUE(tracer.hasHairAt({-0.2f, 0.0f, 0.0f}));
    EXPECT_FALSE(tracer.hasHairAt({0.2f, 0.0f, 0.0f}));
    EXPECT_FALSE(tracer.hasHairAt({-0.2f, 0.0f, 11.0f})); // behind the camera
    tracer.views.front().depth.assign(100 * 100, 1.0f);
    EXPECT_FALSE(tracer.hasHairAt({-0.2f, 0.0f, 0.0f})); // hidden behind the scalp
    EXPECT_FALSE(ReferenceTracer{}.hasHairAt({0.0f, 0.0f, 0.0f}));
}

TEST(ReferenceTracer, MirrorImageCountsUnderSymmetry) {
    ReferenceTracer tracer;
    tracer.views.push_back(testkit::leftHairView());
    // The mirror image sits at 2 * center - x: x = 0.2 goes to -0.2, on the hair side, with a
    // center of 0, and to 2 * 0.3 - 0.2 = 0.4, off it, with a center of 0.3.
    tracer.symmetry.axis = 0;
    EXPECT_TRUE(tracer.hasHairAt({0.2f, 0.0f, 0.0f}));
    tracer.symmetry.center = 0.3f; // the image lands at x = 0.4
    EXPECT_FALSE(tracer.hasHairAt({0.2f, 0.0f, 0.0f}));
}

TEST(ReferenceTracerSample, UnseenPointsLeaveTheViewCountAlone) {
    ReferenceTracer tracer;
    tracer.views.push_back(testkit::flatView());
    EXPECT_EQ(tracer.sample({0.0f, 0.0f, 11.0f}).views, 0); // behind the camera
    EXPECT_EQ(tracer.sample({9.0f, 0.0f, 0.0f}).views, 0);  // outside the grid
    tracer.views.front().depth.assign(100 * 100, 5.0f);
    const DirectionSample hidden = tracer.sample({0.0f, 0.0f, 0.0f}); // behind the scalp
    EXPECT_EQ(hidden.views, 0);
    EXPECT_EQ(hidden.weight, 0.0);
}

TEST(ReferenceTracerSample, ZeroConfidenceCountsWithoutAddingDirection) {
    ReferenceTracer tracer;
    // A matte value of 1 with confidence 0: the view is counted as on hair yet adds no weight, so
    // a zero weight alone does not mean that no view saw the point.
    tracer.views.push_back(testkit::flatView(1.0f, 0.0f));
    const DirectionSample s = tracer.sample({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(s.views, 1);
    EXPECT_EQ(s.onHair, 1);
    EXPECT_EQ(s.offHair, 0);
    EXPECT_EQ(s.weight, 0.0);
    for (const double v : s.tensor)
        EXPECT_EQ(v, 0.0);
    tracer.views.front() = testkit::flatView(0.2f);
    const DirectionSample off = tracer.sample({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(off.views, 1);
    EXPECT_EQ(off.offHair, 1);
    EXPECT_EQ(off.weight, 0.0);
}

TEST(ReferenceTracerSample, SymmetryExaminesEveryViewTwice) {
    ReferenceTracer tracer;
    tracer.options.viewWeight = 2.0f;
    tracer.views = {testkit::flatView(), testkit::flatView()};
    const DirectionSample once = tracer.sample({0.1f, 0.0f, 0.0f});
    EXPECT_EQ(once.views, 2);
    // Two views, each adding 0.8 times the view weight of 2, give 3.2.
    EXPECT_NEAR(once.weight, 2 * 0.8 * 2.0, 1e-6);
    tracer.symmetry.axis = 0;
    // The tensor sums weighted outer products of unit plane normals, so when each normal is +-y
    // the whole weight ends up in the yy entry, index 4.
    const DirectionSample twice = tracer.sample({0.1f, 0.0f, 0.0f});
    EXPECT_EQ(twice.views, 4);
    EXPECT_EQ(twice.onHair, 4);
    // Horizontal hair seen down -z: plane normal +-y, unchanged by the x mirror.
    EXPECT_NEAR(twice.tensor[4], twice.weight, 1e-5);
}

// A field of the grid's size showing everywhere the projection of `line` at `p`.
PreparedView viewOfLine(const ReferenceCamera& camera, const Vec3f& p, const Vec3f& line) {
    PreparedView view = testkit::flatView();
    view.camera = camera;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    EXPECT_TRUE(camera.project(p, x0, y0));
    // The image direction is a finite difference between p and a point 0.01 further along the
    // line.
    EXPECT_TRUE(camera.project(p + 0.01f * line, x1, y1));
    const float theta = std::atan2(y1 - y0, x1 - x0);
    auto field = std::make_shared<OrientationField>(zeroOrientationField(100, 100));
    for (std::size_t q = 0; q < 100 * 100; ++q) {
        // The field stores the doubled angle, so that theta and theta + pi, the same undirected
        // line, give the same vector.
        field->vectors[2 * q] = std::cos(2.0f * theta);
        field->vectors[2 * q + 1] = std::sin(2.0f * theta);
    }
    view.field = field;
    return view;
}

TEST(ReferenceTracerSample, ThreeViewsPinTheLineAsTheLeastEigenvector) {
    const Vec3f p{0.1f, 0.7f, 0.2f};
    const Vec3f line = normalized(Vec3f{0.3f, -0.8f, 0.5f});
    // One view only confines the line to the plane through the eye and its image. The line is
    // perpendicular to all three plane normals, which makes it the direction of least response in
    // their summed tensor.
    const Vec3f eyes[3] = {{0.0f, 1.0f, 4.0f}, {-3.0f, 2.0f, 1.0f}, {2.5f, 3.0f, 1.5f}};
    ReferenceTracer tracer;
    for (const Vec3f& eye : eyes)
        tracer.views.push_back(viewOfLine(testkit::lookAt(eye, p, 100.0, 100, 100), p, line));
    const DirectionSample s = tracer.sample(p);
    EXPECT_EQ(s.onHair, 3);
    std::array<float, 9> tensor;
    for (std::size_t i = 0; i < 9; ++i)
        tensor[i] = static_cast<float>(s.tensor[i]);
    const Vec3f d = smallestEigenvector(tensor);
    // An eigenvector has no preferred sign, hence the absolute value; the tolerance is one degree.
    EXPECT_GT(std::fabs(dot(d, line)), std::cos(1.0f * 3.14159265f / 180.0f));
}

} // namespace
} // namespace velloran
