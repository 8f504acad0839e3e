/*
 * Checks that each root gets its class by index: 0 where it can be traced, 1 where no view sees it
 * and 2 where it is seen off the hair.
 */
#include "reference/classifyReferenceRoots.h"

#include "reference/ReferenceTracer.h"
#include "referenceScene.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(classifyReferenceRoots, UnseenOffHairAndTraceableRoots) {
    ReferenceTracer tracer;
    tracer.views.push_back(testkit::leftHairView());
    tracer.lift = 0.01f;
    tracer.step = 0.02f;
    const Vec3f up{0.0f, 0.0f, 1.0f};
    const std::vector<SurfacePoint> roots = {
        {{0, 0.0f, 0.0f}, {-0.2f, 0.0f, 0.0f}, up},
        {{0, 0.0f, 0.0f}, {0.2f, 0.0f, 0.0f}, up},
        {{0, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, up},
    };
    // A grain of 1 splits the three roots into separate pieces of work, while 4 exceeds their
    // number; the classes must not depend on it.
    for (const std::size_t grain : {std::size_t{1}, std::size_t{4}}) {
        std::vector<int32_t> classes(roots.size(), 0);
        classifyReferenceRoots(roots, tracer, classes, grain);
        EXPECT_EQ(classes, (std::vector<int32_t>{0, 2, 1}));
    }
}

} // namespace
} // namespace velloran
