#pragma once

#include <string>

namespace velloran {

class ParamSet;

// The per-strand channel that receives the guides' influence: influenceChannel while
// limitDistance is above 0, else empty (no limit, no influence to record).
std::string influenceChannel(const ParamSet& params);

} // namespace velloran
