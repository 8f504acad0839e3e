#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

class GuideHierarchy;

// For each selected guide, the guide of its own group whose root lies nearest its root
// mirrored across the plane where coordinate `axis` equals `centre` (another axis mirrors
// nothing), when that is at most `tolerance` away; of equally near roots the later guide.
// Each partner once, in selection order.
std::vector<uint64_t> mirrorSelection(const GuideHierarchy& guides,
                                      const std::vector<uint64_t>& selected, int32_t axis,
                                      float centre, float tolerance);

} // namespace velloran
