#pragma once

#include "reference/PreparedView.h"
#include "reference/ReferenceLook.h"

#include <vector>

namespace velloran {

// The curl fields of the look from the views' curl statistics: medians over the views that
// traced more than 4 streamlines. curly also needs the hair not to be short against the scalp
// size: S / 7 <= the maxLength option when above 0, else maxLength.
void estimateCurlStyle(const std::vector<PreparedView>& views, float scalpSize, float maxLength,
                       float maxLengthOption, ReferenceLook& look);

// The clump and stray fields of the look, from strand profiles and matte checks of the views
// with a photo, a smoothed field and a visible scalp; short hair is never clumped nor given a
// misaligned amount.
void estimateHairStyle(const std::vector<PreparedView>& views, double maxLength, bool shortHair,
                       ReferenceLook& look);

} // namespace velloran
