/*
 * Divides in double precision: 250 of 1000 strands give 4, while 100 of 1000 stop at 8.
 */
#include "app/window/coverageWidthScale.h"

#include <algorithm>

namespace velloran::app {

float coverageWidthScale(uint64_t shown, uint64_t full) {
    if (shown == 0 || full <= shown)
        return 1.0f;
    return float(std::min(double(full) / double(shown), 8.0));
}

} // namespace velloran::app
