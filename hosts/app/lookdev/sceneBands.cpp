/*
 * Rounds the rows of a band to the nearest multiple of 64 and caps them at the picture.
 */
#include "app/lookdev/sceneBands.h"

#include <algorithm>

namespace velloran::app {

int sceneBandRows(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // At width 1920: 262144 / 1920 = 136, plus 32 is 168, which gives 128 rows.
    const int rows = std::max((sceneBandPixels / width + 32) / 64 * 64, 64);
    return rows >= height ? height : rows;
}

} // namespace velloran::app
