/*
 * Checks the change into glTF's Y-up frame: points are turned and scaled, while normals are turned
 * and brought to unit length, with a fixed up vector when they have no usable direction.
 */
#include "exchange/gltf/exportSpace.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran {
namespace {

TEST(ExportSpace, PointsTurnToYUpAndScaleToMeters) {
    GltfSceneOptions options;
    options.scale = 0.01f;
    options.zUp = true;
    // With zUp, (x, y, z) becomes (x, z, -y) times the scale, so (100, 200, 300) at 0.01 gives (1,
    // 3, -2); the comparison allows for 0.01 not being exact in binary.
    const Vec3f p = exportPoint({100, 200, 300}, options);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 3.0f);
    EXPECT_FLOAT_EQ(p.z, -2.0f);
    options.zUp = false;
    options.scale = 2.0f;
    EXPECT_EQ(exportPoint({1, 2, 3}, options), (Vec3f{2, 4, 6}));
}

TEST(ExportSpace, NormalsTurnAndNormaliseWithoutScaling) {
    GltfSceneOptions zUp;
    zUp.zUp = true;
    zUp.scale = 0.01f;
    GltfSceneOptions yUp;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::tuple<Vec3f, GltfSceneOptions, Vec3f>> cases = {
        {{0, 0, 1}, zUp, {0, 1, 0}},
        {{0, 2, 0}, zUp, {0, 0, -1}},
        {{0, 0, 5}, yUp, {0, 0, 1}},
        {{0, 0, 0}, zUp, {0, 1, 0}}, // no direction: up in glTF's frame
        {{nan, 0, 1}, yUp, {0, 1, 0}},
        {{0, std::numeric_limits<float>::infinity(), 0}, yUp, {0, 1, 0}},
    };
    for (const auto& [normal, options, expected] : cases) {
        const Vec3f n = exportNormal(normal, options);
        EXPECT_EQ(n, expected) << normal.x << " " << normal.y << " " << normal.z;
    }
}

} // namespace
} // namespace velloran
