#pragma once

#include "reference/GuidesFromReferenceOptions.h"
#include "reference/PreparedView.h"
#include "reference/ReferenceGuideResult.h"
#include "reference/ReferenceLook.h"

#include <vector>

namespace velloran {

// The colour part of the look: hair samples from the matte's interior of every view with a
// 3-channel photo, white-balanced and exposed as the options say, the visible colour at
// colorPercentile, its pigment, and a root-to-tip gradient measured along the guides' points.
// Without a hair sample the record is as created.
ReferenceLook estimateHairLook(const std::vector<PreparedView>& views,
                               const std::vector<ReferenceGuide>& guides,
                               const GuidesFromReferenceOptions& options);

} // namespace velloran
