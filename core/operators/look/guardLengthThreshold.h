#pragma once

#include <cstdint>

namespace velloran {

class StrandSet;

// The length from which a strand is a guard hair when the `guards` share (in [0, 1]) of the
// strands shown in the preview (every strand without a "_preview" channel) are to be the
// longest: the k-th smallest of their lengths, k = floor((1 - guards) n), snapped relative to
// the length scale. +infinity when k reaches n; 0 when no strand is shown. NaN lengths sort
// after every number.
float guardLengthThreshold(const StrandSet& strands, float guards, double lengthScale);

} // namespace velloran
