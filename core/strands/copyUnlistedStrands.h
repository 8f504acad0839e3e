#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// Copies the per-point values of every strand but the listed ones (ascending) from `from` to
// `to`, both laid out by `offsets` (strandCount + 1 entries), in parallel. The listed strands'
// values in `to` are left as they are, for a caller that writes them all.
template <class T>
void copyUnlistedStrands(const uint64_t* offsets, uint64_t strandCount,
                         const std::vector<uint32_t>& listed, const T* from, T* to);

} // namespace velloran
