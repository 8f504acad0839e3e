#pragma once

#include "guides/ProfilePoint.h"

#include <vector>

namespace velloran::testkit {

// The corners of the outline box [-1, 1]², counter-clockwise from (-1, -1).
inline const std::vector<ProfilePoint> squareOutline = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

} // namespace velloran::testkit
