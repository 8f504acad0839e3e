#include "reference/ReferenceTracer.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran {
namespace {

// A view from (0, 0, 10) down -z whose core matte is hair on the left half only.
PreparedView leftHairView() {
    PreparedView view;
    view.camera.position = {0.0, 0.0, 10.0};
    view.camera.focalPx = 1000.0;
    view.camera.imageWidth = 100.0;
    view.camera.imageHeight = 100.0;
    view.width = 100;
    view.height = 100;
    view.coreMatte = zeroImage(100, 100, 1);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x)
            view.coreMatte.pixels[static_cast<std::size_t>(y * 100 + x)] = 1.0f;
    view.depth.assign(100 * 100, std::numeric_limits<float>::infinity());
    return view;
}

TEST(ReferenceTracer, HasHairWhereAViewSeesTheCoreMatte) {
    ReferenceTracer tracer;
    tracer.views.push_back(leftHairView());
    EXPECT_TRUE(tracer.hasHairAt({-0.2f, 0.0f, 0.0f}));
    EXPECT_FALSE(tracer.hasHairAt({0.2f, 0.0f, 0.0f}));
    EXPECT_FALSE(tracer.hasHairAt({-0.2f, 0.0f, 11.0f})); // behind the camera
    tracer.views.front().depth.assign(100 * 100, 1.0f);
    EXPECT_FALSE(tracer.hasHairAt({-0.2f, 0.0f, 0.0f})); // hidden behind the scalp
    EXPECT_FALSE(ReferenceTracer{}.hasHairAt({0.0f, 0.0f, 0.0f}));
}

TEST(ReferenceTracer, MirrorImageCountsUnderSymmetry) {
    ReferenceTracer tracer;
    tracer.views.push_back(leftHairView());
    tracer.symmetry.axis = 0;
    EXPECT_TRUE(tracer.hasHairAt({0.2f, 0.0f, 0.0f}));
    tracer.symmetry.center = 0.3f; // the image lands at x = 0.4
    EXPECT_FALSE(tracer.hasHairAt({0.2f, 0.0f, 0.0f}));
}

} // namespace
} // namespace velloran
