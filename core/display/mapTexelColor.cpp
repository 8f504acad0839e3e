/*
 * Picks what a painted map displays: one selected channel spread to grey, or the first three
 * values as a colour.
 */
#include "display/mapTexelColor.h"

#include "display/DisplayInputs.h"

namespace velloran {

Vec3f mapTexelColor(const ScalpMapView& view, const std::array<float, 4>& texel) {
    if (view.channels != 4 || view.channel.size() != 1)
        return {texel[0], texel[1], texel[2]};
    // Stays 0 for 'r' and for letters without a case.
    std::size_t index = 0;
    switch (view.channel[0]) {
    case 'g':
        index = 1;
        break;
    case 'b':
        index = 2;
        break;
    case 'a':
        index = 3;
        break;
    default:
        break;
    }
    return {texel[index], texel[index], texel[index]};
}

} // namespace velloran
