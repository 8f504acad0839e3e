#pragma once

namespace velloran {
class StrandSet;
}

namespace velloran::gpu {

// The length of the longest strand; 0 for none.
float longestPolyline(const StrandSet& strands);

} // namespace velloran::gpu
