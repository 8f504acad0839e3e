/*
 * Checks the RGB bytes drawn for a three-pixel field, first from its angle and strength, then from
 * its vectors.
 */
#include "reference/orientationFieldPreview.h"

#include <gtest/gtest.h>

#include <numbers>

namespace velloran {
namespace {

TEST(OrientationFieldPreview, HueFromAngleValueFromConfidence) {
    OrientationField field = zeroOrientationField(3, 1);
    const float pi = std::numbers::pi_v<float>;
    field.angle = {0.0f, pi / 3.0f, pi / 2.0f};
    field.strength = {1.0f, 0.5f, 2.0f};
    field.vectors = {0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f}; // second pixel: 90 degrees
    // Hue is twice the angle: 0 is red, pi / 3 gives 120 degrees, green, and pi / 2 gives 180,
    // cyan. Strength 0.5 becomes 128, and 2 is capped at 255.
    EXPECT_EQ(orientationFieldPreview(field, false),
              (std::vector<uint8_t>{255, 0, 0, 0, 128, 0, 0, 255, 255}));
    EXPECT_EQ(orientationFieldPreview(field, true),
              (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 0, 0, 0}));
}

} // namespace
} // namespace velloran
