#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace velloran::detail {

// The id a float channel value names: the value rounded to the nearest integer, halves away
// from zero. -1 (no id) for a negative result and for values that cannot be converted (NaN,
// infinities, magnitudes beyond 2^62), which are tested before rounding.
inline int64_t channelId(float value) {
    if (!(std::fabs(value) <= 0x1p62f))
        return -1;
    const long long id = std::llround(value);
    return id >= 0 ? static_cast<int64_t>(id) : -1;
}

// channelId of the strand's value; -1 without a channel or past its end.
inline int64_t strandChannelId(const std::vector<float>* channel, uint64_t strand) {
    if (channel == nullptr || strand >= channel->size())
        return -1;
    return channelId((*channel)[strand]);
}

} // namespace velloran::detail
