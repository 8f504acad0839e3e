/*
 * Fixes the order of the strokes: hair sets pixels to 1, then backdrop sets them to 0, so a pixel
 * under both ends at 0, and empty masks change nothing.
 */
#include "reference/applyMaskStrokes.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ApplyMaskStrokes, HairThenBackdropWins) {
    RefImage matte = zeroImage(4, 1, 1);
    matte.pixels = {0.2f, 0.7f, 0.4f, 0.9f};
    applyMaskStrokes({1, 1, 0, 0}, {0, 1, 1, 0}, matte);
    EXPECT_EQ(matte.pixels, (std::vector<float>{1.0f, 0.0f, 0.0f, 0.9f}));
    applyMaskStrokes({}, {}, matte);
    EXPECT_EQ(matte.pixels, (std::vector<float>{1.0f, 0.0f, 0.0f, 0.9f}));
}

} // namespace
} // namespace velloran
