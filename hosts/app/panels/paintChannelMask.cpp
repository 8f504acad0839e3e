/*
 * Packs ticked boxes into bits: boxes 0 and 2 give 1 | 4 = 5, and boxes past the fourth are
 * ignored.
 */
#include "app/panels/paintChannelMask.h"

#include <cstddef>

namespace velloran::app {

int32_t paintChannelMask(const std::vector<bool>& ticked) {
    int32_t mask = 0;
    for (std::size_t i = 0; i < ticked.size() && i < 4; ++i)
        if (ticked[i])
            mask |= int32_t(1) << i;
    return mask == 0 ? 15 : mask;
}

} // namespace velloran::app
