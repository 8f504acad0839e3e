/*
 * Converts float maps to bytes row by row in parallel, each row writing its own n texels; a size
 * below 0 counts as 0.
 */
#include "cards/makeCardMapBytes.h"

#include "cards/detail/cardMapTexels.h"
#include "strands/parallelFor.h"

namespace velloran {

CardMapBytes makeCardMapBytes(const CardMaps& maps) {
    const auto n = static_cast<uint32_t>(maps.size > 0 ? maps.size : 0);
    CardMapBytes bytes = detail::zeroCardMapBytes(n, maps.hasIridescence);
    parallelFor(
        0, n, [&](std::size_t y) { detail::convertCardMapTexels(maps, y * n, bytes, y * n, n); },
        16);
    return bytes;
}

} // namespace velloran
