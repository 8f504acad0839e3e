#pragma once

#include <cstdint>
#include <set>

namespace velloran {

// The ids a dab changed, in order; a mirrored dab takes the first dab's set as ids to skip.
using TouchedSet = std::set<uint64_t>;

} // namespace velloran
