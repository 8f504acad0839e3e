#include "cards/reduceCardMaps.h"

#include "cards/detail/cardMapTexels.h"

#include <algorithm>

namespace velloran {

CardMaps reduceCardMaps(const CardMaps& maps, int32_t factor) {
    // A factor above the size would read blocks past the maps.
    const int32_t n = std::min(factor, maps.size);
    if (n <= 1)
        return maps;
    const int32_t m = std::max(1, maps.size / n);
    CardMaps result = detail::zeroCardMaps(m, maps.hasIridescence);
    detail::reduceCardMapRows(maps, 0, n, result, 0, static_cast<std::size_t>(m));
    return result;
}

} // namespace velloran
