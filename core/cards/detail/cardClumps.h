#pragma once

#include "cards/detail/HairCards.h"

#include <cstdint>
#include <vector>

namespace velloran {
class ScalpMesh;
class StrandSet;
struct CardsSettings;
} // namespace velloran

namespace velloran::detail {

// The cards of every strand group, one group per task: sub-cards allotted under `budget`
// (0: none), each group split into that many sub-groups lying together and each sub-group of at
// least minStrands carded; the strands of smaller sub-groups join the nearest card set of their
// group. Appends the cards to `hair` in group order, numbering their sets, and returns the
// unused strands no card took (those the strip builder left out marked noJoin).
LooseStrands cardClumps(const StrandSet& strands, const ScalpMesh* scalp,
                        const CardsSettings& settings, const std::vector<uint8_t>& used,
                        const std::vector<int32_t>& groups, int budget, HairCards& hair);

} // namespace velloran::detail
