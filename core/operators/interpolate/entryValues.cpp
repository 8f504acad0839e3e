/*
 * Spreads the chunk's sparse twists over a dense row, one value per entry.
 */
#include "operators/interpolate/entryValues.h"

#include "operators/interpolate/Binding.h"

#include <algorithm>

namespace velloran {

bool entryValues(const BindingChunk& chunk, std::size_t first, std::size_t count, float* values) {
    std::fill(values, values + count, 0.0f);
    const auto& entries = chunk.twistEntries;
    // Needs twistEntries ascending. With first = 10 and count = 4, a twist stored for entry 12
    // lands in values[2].
    auto at = std::lower_bound(entries.begin(), entries.end(), first);
    bool found = false;
    for (; at != entries.end() && *at < first + count; ++at) {
        values[*at - first] = chunk.twistValues[std::size_t(at - entries.begin())];
        found = true;
    }
    return found;
}

} // namespace velloran
