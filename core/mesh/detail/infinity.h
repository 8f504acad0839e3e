#pragma once

#include <limits>

namespace velloran::detail {

// Float infinity, for distance bounds that nothing has narrowed yet.
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

} // namespace velloran::detail
