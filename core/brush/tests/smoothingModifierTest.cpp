/*
 * Switches a brush to its smoothing variant and back: comb changes its mode, while shape keeps its
 * mode and raises the smoothTubes flag. The restore call is given the mode held before, and has to
 * clear the flag as well.
 */
#include "brush/smoothingModifier.h"

#include "brush/BrushMode.h"
#include "brush/BrushToolSettings.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(smoothingModifier, CombSmoothsShapeSmoothsItsChannelAndRestoreUndoesBoth) {
    BrushParams comb;
    comb.mode = BrushMode::comb;
    applySmoothingModifier(comb);
    EXPECT_EQ(comb.mode, BrushMode::smooth);
    EXPECT_FALSE(comb.smoothTubes);
    restoreBrushMode(comb, BrushMode::comb);
    EXPECT_EQ(comb.mode, BrushMode::comb);

    BrushParams shape;
    shape.mode = BrushMode::shape;
    applySmoothingModifier(shape);
    EXPECT_EQ(shape.mode, BrushMode::shape);
    EXPECT_TRUE(shape.smoothTubes);
    restoreBrushMode(shape, BrushMode::shape);
    EXPECT_FALSE(shape.smoothTubes);
}

} // namespace
} // namespace velloran
