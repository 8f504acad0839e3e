#pragma once

#include <cstdint>
#include <vector>

namespace velloran {
struct LodSelection;
}

namespace velloran::app {

// The raster kernel's per-strand exponents for a clump selection: 2^(L / 4) at the strands of
// level list L that lie below `count`, 0 (not drawn) at every other strand.
std::vector<float> clumpLodExponents(const LodSelection& selection, uint64_t count);

} // namespace velloran::app
