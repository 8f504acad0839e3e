/*
 * Runs rgbaForDisplay on a 2 x 2 image and compares the whole destination, including bytes that
 * must stay as they were. The source has its top row first, the destination its bottom row. The
 * view picks colour or one channel as grey, and the rectangle limits what is written.
 */
#include "images/rgbaForDisplay.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace velloran {
namespace {

// Two columns by two rows of RGBA bytes: row 0 (top) then row 1.
const std::vector<uint8_t> twoByTwo{1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18};

TEST(rgbaForDisplay, ShowsTheViewOfTheRectangleRowsReversed) {
    const uint8_t u = 99; // untouched
    const struct {
        const char* name;
        std::vector<uint8_t> source;
        int32_t channels;
        // Mode, single channel and whether alpha is kept. Mode 1 ignores the channel, as the
        // second case shows with 2. Mode 4 writes alpha 255 even with the flag set, and shows
        // colour for channel 7, which does not exist.
        RgbaDisplayView view;
        // The right and bottom bounds are exclusive. {1, -5, 9, 9} clamps to {1, 0, 2, 2}, the
        // right column; {2, 0, 4, 2} clamps to no width.
        TexelRect rect;
        std::vector<uint8_t> expected; // destination row 0 first
    } cases[] = {
        {"colour, alpha kept in mode 1",
         twoByTwo,
         4,
         {1, -1, true},
         {0, 0, 2, 2},
         {11, 12, 13, 14, 15, 16, 17, 18, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"colour, alpha dropped",
         twoByTwo,
         4,
         {1, 2, false},
         {0, 0, 2, 2},
         {11, 12, 13, 255, 15, 16, 17, 255, 1, 2, 3, 255, 5, 6, 7, 255}},
        {"mode 4, channel 3 as grey",
         twoByTwo,
         4,
         {4, 3, true},
         {0, 0, 2, 2},
         {14, 14, 14, 255, 18, 18, 18, 255, 4, 4, 4, 255, 8, 8, 8, 255}},
        {"mode 4, no single channel",
         twoByTwo,
         4,
         {4, 7, true},
         {0, 0, 2, 2},
         {11, 12, 13, 255, 15, 16, 17, 255, 1, 2, 3, 255, 5, 6, 7, 255}},
        {"one grey channel",
         {10, 20, 30, 40},
         1,
         {1, -1, true},
         {0, 0, 2, 2},
         {30, 30, 30, 255, 40, 40, 40, 255, 10, 10, 10, 255, 20, 20, 20, 255}},
        {"rectangle clamped to the right column",
         twoByTwo,
         4,
         {1, -1, true},
         {1, -5, 9, 9},
         {u, u, u, u, 15, 16, 17, 18, u, u, u, u, 5, 6, 7, 8}},
        {"empty rectangle", twoByTwo, 4, {1, -1, true}, {1, 0, 1, 2}, std::vector<uint8_t>(16, u)},
        {"rectangle outside the image",
         twoByTwo,
         4,
         {1, -1, true},
         {2, 0, 4, 2},
         std::vector<uint8_t>(16, u)},
    };
    for (const auto& c : cases) {
        // Refilled for each case so that untouched bytes can be told from written ones.
        std::vector<uint8_t> destination(16, u);
        rgbaForDisplay(c.source, 2, 2, c.channels, c.view, c.rect, destination);
        EXPECT_EQ(destination, c.expected) << c.name;
    }
}

TEST(rgbaForDisplay, RefusesBuffersSmallerThanTheImage) {
    std::vector<uint8_t> destination(16, 0);
    // A 2 x 2 grey image needs 4 bytes and its display 16; each call has one buffer a byte short.
    const std::vector<uint8_t> grey(3, 0);
    EXPECT_THROW(rgbaForDisplay(grey, 2, 2, 1, {}, {0, 0, 2, 2}, destination),
                 std::invalid_argument);
    std::vector<uint8_t> small(15, 0);
    EXPECT_THROW(rgbaForDisplay(twoByTwo, 2, 2, 4, {}, {0, 0, 2, 2}, small), std::invalid_argument);
}

} // namespace
} // namespace velloran
