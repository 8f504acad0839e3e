#pragma once

#include "guides/ProfilePoint.h"

#include <vector>

namespace velloran::detail {

// outlineSignedDistance of the outline with every y multiplied by yScale, without a copy; a
// scale of 1 gives the same bits as the unscaled outline.
float scaledOutlineSignedDistance(const std::vector<ProfilePoint>& points, float yScale, float x,
                                  float y);

} // namespace velloran::detail
