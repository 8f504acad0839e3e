/*
 * Smooths station values in place.
 */
#include "cards/detail/StationValues.h"

namespace velloran::detail {

void smoothTwice(StationValues& values) {
    for (int pass = 0; pass < 2; ++pass) {
        // Without this copy values[i - 1] would already be filtered. One pass turns 0, 16, 0 into
        // 0, 8, 0.
        const StationValues previous = values;
        for (std::size_t i = 1; i + 1 < values.size(); ++i)
            values[i] = 0.25f * previous[i - 1] + 0.5f * previous[i] + 0.25f * previous[i + 1];
    }
}

} // namespace velloran::detail
