#include "reference/hairCoverageAtVertices.h"

#include "mesh/ScalpMesh.h"
#include "reference/PreparedView.h"
#include "referenceScene.h"
#include "thrownMessage.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace velloran {
namespace {

TEST(HairCoverageAtVertices, ShareOfHairOverFacingVertices) {
    // Vertices at x = -0.2 (hair), 0.2 (none) and 0.0 (the matte edge between columns 49 and
    // 50: 3 of the 9 samples at x - 1.5 read hair, plus half-way ones), on a plane facing +z.
    const ScalpMesh scalp({{-0.2f, 0.0f, 0.0f}, {0.2f, 0.0f, 0.0f}, {0.0f, 0.3f, 0.0f}},
                          {{0, 1, 2}});
    std::vector<float> coverage(3, -1.0f);
    hairCoverageAtVertices(scalp, {testkit::leftHairView()}, coverage);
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
    hairCoverageAtVertices(away, {testkit::leftHairView()}, coverage);
    EXPECT_EQ(coverage, std::vector<float>(3, -1.0f));
    std::vector<float> wrong(2, 0.0f);
    EXPECT_EQ(testkit::thrownMessage<std::invalid_argument>(
                  [&] { hairCoverageAtVertices(away, {}, wrong); }),
              "hairCoverageAtVertices: one value per scalp vertex");
}

} // namespace
} // namespace velloran
