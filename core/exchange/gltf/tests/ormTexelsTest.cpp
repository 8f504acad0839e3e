/*
 * Checks that each input byte grows to three, 128 becoming 128, 255, 255, and that empty input
 * stays empty.
 */
#include "exchange/gltf/ormTexels.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(OrmTexels, AmbientOcclusionInRedWithFullGreenAndBlue) {
    EXPECT_EQ(ormTexels({0, 128, 255}),
              (std::vector<uint8_t>{0, 255, 255, 128, 255, 255, 255, 255, 255}));
    EXPECT_TRUE(ormTexels({}).empty());
}

} // namespace
} // namespace velloran
