#pragma once

#include "graph/PortValue.h"

#include <memory>

namespace velloran {

class StrandSet;

// The previous output's strands when they have the input's strand count and total point count,
// the least an incremental run that rewrites strands in place needs; else null.
std::shared_ptr<const StrandSet> matchingStrands(const PortValue& previous, const StrandSet& input);

} // namespace velloran
