#pragma once

#include "gpu/LookNode.h"

#include <vector>

namespace velloran::gpu {

// True when a node is a Width node or a Merge branch's nodes make widths.
bool makesWidths(const std::vector<LookNode>& nodes);

} // namespace velloran::gpu
