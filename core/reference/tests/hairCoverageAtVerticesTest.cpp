#include "reference/hairCoverageAtVertices.h"

#include "mesh/ScalpMesh.h"
#include "reference/PreparedView.h"
#include "thrownMessage.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace velloran {
namespace {

// From (0, 0, 10) down -z, 100 pixels per unit; hair on the left half of the matte.
PreparedView leftHairView() {
    PreparedView view;
    view.camera.position = {0.0, 0.0, 10.0};
    view.camera.focalPx = 1000.0;
    view.camera.imageWidth = 100.0;
    view.camera.imageHeight = 100.0;
    view.width = 100;
    view.height = 100;
    view.matte = zeroImage(100, 100, 1);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x)
            view.matte.pixels[static_cast<std::size_t>(y * 100 + x)] = 1.0f;
    view.depth.assign(100 * 100, std::numeric_limits<float>::infinity());
    return view;
}

TEST(HairCoverageAtVertices, ShareOfHairOverFacingVertices) {
    // Vertices at x = -0.2 (hair), 0.2 (none) and 0.0 (the matte edge between columns 49 and
    // 50: 3 of the 9 samples at x - 1.5 read hair, plus half-way ones), on a plane facing +z.
    const ScalpMesh scalp({{-0.2f, 0.0f, 0.0f}, {0.2f, 0.0f, 0.0f}, {0.0f, 0.3f, 0.0f}},
                          {{0, 1, 2}});
    std::vector<float> coverage(3, -1.0f);
    hairCoverageAtVertices(scalp, {leftHairView()}, coverage);
    EXPECT_EQ(coverage[0], 1.0f);
    EXPECT_EQ(coverage[1], 0.0f);
    EXPECT_GT(coverage[2], 0.0f);
    EXPECT_LT(coverage[2], 1.0f);
}

TEST(HairCoverageAtVertices, VerticesNoViewCountsKeepTheirValue) {
    // Facing away from the camera.
    const ScalpMesh away({{-0.2f, 0.0f, 0.0f}, {0.0f, 0.3f, 0.0f}, {0.2f, 0.0f, 0.0f}},
                         {{0, 1, 2}});
    std::vector<float> coverage(3, -1.0f);
    hairCoverageAtVertices(away, {leftHairView()}, coverage);
    EXPECT_EQ(coverage, std::vector<float>(3, -1.0f));
    std::vector<float> wrong(2, 0.0f);
    EXPECT_EQ(testing::thrownMessage<std::invalid_argument>(
                  [&] { hairCoverageAtVertices(away, {}, wrong); }),
              "hairCoverageAtVertices: one value per scalp vertex");
}

} // namespace
} // namespace velloran
