/*
 * Traces guides over a flat scalp and checks why each trace ends, how many points it holds and
 * where they lie. The tests start from one shared fixture and change single settings, such as a
 * view, a length, a step, a normal or a collider. Without views the tracer follows only its droop
 * and its push-out rules, so the expected numbers can be worked out by hand. The last test runs
 * the parallel loop over several roots.
 */
#include "reference/traceReferenceGuide.h"

#include "flatScalp.h"
#include "reference/ReferenceTracer.h"
#include "referenceScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace velloran {
namespace {

// The tracer holds a pointer to the scalp beside it, so a copy of this struct would still refer to
// the mesh of the one it was copied from.
struct FlatTracer {
    ScalpMesh scalp = testkit::flatSquare();
    ReferenceTracer tracer;
    SurfacePoint root{{0, 0.25f, 0.25f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

    FlatTracer() {
        tracer.scalp = &scalp;
        tracer.scalpSize = 1.4f;
        tracer.maxLength = 1.0f;
        tracer.step = 0.05f;
        tracer.lift = 0.01f;
        tracer.surfaceWeight = 0.15f;
        tracer.gravityWeight = 0.15f;
    }
};

TEST(traceReferenceGuide, ARootNobodySeesDroopsAlongTheFallDirectionUntilPatienceEnds) {
    FlatTracer f;
    const Vec3f fall{0.0f, -1.0f, 0.0f}; // down along the scalp
    for (const float sign : {1.0f, -1.0f}) {
        const GuideTrace trace = traceReferenceGuide(f.tracer, f.root, sign);
        EXPECT_EQ(trace.stop, "unseen");
        // N = 22 steps allowed, patience max(3, 22 / 4) = 5.
        EXPECT_EQ(trace.points.size(), 2u + 5u);
        EXPECT_EQ(trace.points[0], f.root.position);
        EXPECT_EQ(trace.points[1], (Vec3f{0.0f, 0.0f, 0.01f}));
        EXPECT_EQ(trace.supportLength, 0.0f);
        EXPECT_EQ(trace.meanConfidence, 0.0f);
        EXPECT_GT(sign * dot(trace.tilt, fall), 0.99f);
        // The first step leaves at 25 degrees over the scalp.
        const Vec3f first = normalized(trace.points[2] - trace.points[1]);
        // The droop of 0.05 acts before the first step and shifts the angle to about 23.8 degrees
        // for sign +1 and 26.3 for sign -1, which the tolerance covers.
        EXPECT_NEAR(std::asin(first.z) * 180.0f / 3.14159265f, 25.0f, 2.5f);
    }
}

TEST(traceReferenceGuide, LeavingTheMatteStopsOnMask) {
    FlatTracer f;
    f.tracer.views.push_back(testkit::flatView(0.0f));
    const GuideTrace trace = traceReferenceGuide(f.tracer, f.root, 1.0f);
    EXPECT_EQ(trace.stop, "mask");
    EXPECT_EQ(trace.points.size(), 2u);
}

TEST(traceReferenceGuide, AMaximumBelowTheLiftStillTakesOneStep) {
    FlatTracer f;
    // ceil(0.001 / 0.05) + 2 allows 3 steps, but the length is tested only after a step: 0.01 of
    // lift plus 0.05 already exceeds 0.001.
    f.tracer.maxLength = 0.001f;
    const GuideTrace trace = traceReferenceGuide(f.tracer, f.root, 1.0f);
    EXPECT_EQ(trace.stop, "length");
    EXPECT_EQ(trace.points.size(), 3u);
}

TEST(traceReferenceGuide, AStepWithoutLengthTakesNoStep) {
    for (const float step : {0.0f, -1.0f, std::nanf("")}) {
        FlatTracer f;
        f.tracer.step = step;
        const GuideTrace trace = traceReferenceGuide(f.tracer, f.root, 1.0f);
        EXPECT_EQ(trace.stop, "length");
        ASSERT_EQ(trace.points.size(), 2u);
        EXPECT_EQ(trace.points[1], (Vec3f{0.0f, 0.0f, 0.01f}));
    }
    FlatTracer tiny; // a quotient too large for the step count
    tiny.tracer.step = 1e-38f;
    tiny.tracer.maxLength = 1e30f;
    // 1e30 / 1e-38 is about 1e68, finite as a double but far beyond int, so no step is allowed.
    EXPECT_EQ(traceReferenceGuide(tiny.tracer, tiny.root, 1.0f).points.size(), 2u);
}

TEST(traceReferenceGuide, StepsIntoTheScalpOrAnInnerColliderArePushedOut) {
    FlatTracer f;
    SurfacePoint inward = f.root;
    inward.normal = {0.0f, 0.0f, -1.0f}; // the trace starts heading into the scalp
    const GuideTrace pushed = traceReferenceGuide(f.tracer, inward, 1.0f);
    ASSERT_GE(pushed.points.size(), 3u);
    // The step alone would reach about z = -0.03; the push from the closest scalp point brings it
    // back to the lift.
    EXPECT_NEAR(pushed.points[2].z, 0.01f, 1e-5f);

    FlatTracer lid; // a collider just above whose inside is below it
    lid.tracer.options.colliders.push_back(
        std::make_shared<const ScalpMesh>(testkit::flatSquare(0.06f)));
    lid.tracer.colliderSigns = {-1.0f};
    const GuideTrace capped = traceReferenceGuide(lid.tracer, lid.root, 1.0f);
    float highest = 0.0f;
    for (const Vec3f& p : capped.points)
        highest = std::max(highest, p.z);
    // With sign -1 the lift is kept below the lid: 0.06 - 0.01 = 0.05.
    EXPECT_NEAR(highest, 0.05f, 1e-5f);
}

TEST(traceReferenceGuide, TracingRootsFillsOnlyTraceableEntriesAtAnyGrain) {
    FlatTracer f;
    const std::vector<SurfacePoint> roots(5, f.root);
    const std::vector<int32_t> classes{0, 1, 0, 2, 0};
    for (const std::size_t grain : {std::size_t{1}, std::size_t{8}}) {
        // The outputs are sized beforehand because entries are assigned by index; those of other
        // classes stay empty.
        std::vector<GuideTrace> forward(5), backward(5);
        traceReferenceRoots(classes, roots, f.tracer, forward, backward, grain);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(forward[i].points.empty(), classes[i] != 0);
            EXPECT_EQ(backward[i].points.empty(), classes[i] != 0);
        }
        EXPECT_EQ(forward[0].points, forward[4].points);
        EXPECT_NE(forward[0].points, backward[0].points);
    }
}

} // namespace
} // namespace velloran
