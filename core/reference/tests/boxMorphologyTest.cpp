/*
 * Checks dilation and erosion of a binary grid by a square window, above all that erosion does not
 * eat inwards from the grid's edge.
 */
#include "reference/boxMorphology.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(BoxMorphology, ErosionKeepsTheGridBorderAndDilationGrowsASquare) {
    const std::vector<uint8_t> full(7 * 5, 1);
    EXPECT_EQ(boxMorphology(full, 7, 5, 2, false), full);
    std::vector<uint8_t> dot(7 * 5, 0);
    // The dot at (1, 2) grows by 1 to columns 0-2 and rows 1-3.
    dot[2 * 7 + 1] = 1;
    const std::vector<uint8_t> grown = boxMorphology(dot, 7, 5, 1, true);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(grown[static_cast<std::size_t>(y * 7 + x)],
                      (x <= 2 && y >= 1 && y <= 3) ? 1 : 0)
                << x << ", " << y;
    // The square touches the left border, which does not erode it.
    std::vector<uint8_t> shrunk = dot;
    // Column 0 survives in row 2 because its missing left neighbors do not count as empty.
    shrunk[2 * 7] = 1;
    EXPECT_EQ(boxMorphology(grown, 7, 5, 1, false), shrunk);
}

} // namespace
} // namespace velloran
