#pragma once

#include "display/DisplaySettings.h"

namespace velloran {

struct CardMesh;

// The colour the cards draw in without their maps: the mean of every card's colour samples (the
// visible colours of the strands it stands for, linear) with the fallback's alpha, or the
// fallback itself when no card has samples.
DisplayRgba cardStrandsColor(const CardMesh& cards, const DisplayRgba& fallback);

} // namespace velloran
