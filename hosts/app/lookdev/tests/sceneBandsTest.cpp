#include "app/lookdev/sceneBands.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(SceneBandRows, TileMultiplesOfAboutAQuarterMillionPixelsOrTheWholeHeight) {
    const struct {
        int width, height, rows;
    } cases[] = {
        {1440, 900, 192},  // 262144 / 1440 = 182 rows, the nearest multiple of 64
        {1920, 1080, 128}, // 136 rows
        {1280, 720, 192},  // 204 rows
        {256, 256, 256},   // one band: the whole height
        {512, 512, 512},   // exactly one band's pixels
        {640, 4000, 384},  // 409 rows
        {8192, 600, 64},   // 32 rows, but never below a tile
        {0, 0, 1},         // sizes below 1 count as 1
        {1440, -5, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sceneBandRows(c.width, c.height), c.rows) << c.width << " x " << c.height;
}

} // namespace
} // namespace velloran::app
