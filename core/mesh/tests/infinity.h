#pragma once

#include <limits>

namespace velloran::testkit {

// Float infinity, for expected distances and unlimited search radii.
inline constexpr float inf = std::numeric_limits<float>::infinity();

} // namespace velloran::testkit
