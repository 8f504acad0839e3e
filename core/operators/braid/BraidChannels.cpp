/*
 * Writes a strand's braid number and flat mark: with base id 10 and no path ids, braid 2 gives 12.
 */
#include "operators/braid/BraidChannels.h"

namespace velloran {

void BraidChannels::assign(uint64_t i, std::size_t b, BraidStyle style) const {
    const float number = pathIds.empty() ? static_cast<float>(b) : pathIds[b];
    braidId[i] = static_cast<float>(baseId) + number;
    braidFlat[i] = style == BraidStyle::cornrow ? 1.0f : 0.0f;
}

} // namespace velloran
