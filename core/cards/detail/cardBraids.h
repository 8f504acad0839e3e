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

// With `braids` on, every braid ("braidId" rounded, 0 or more) of at least minStrands (at least
// 1) unused strands becomes one card set, in ascending braid id: crossed cards along it, or one
// card when its mean "braidFlat" is above 0.5. Their strands become used and lose their group;
// when any braid is carded the groups are renumbered in order of first appearance.
void cardBraids(const StrandSet& strands, const ScalpMesh* scalp, const CardsSettings& settings,
                std::vector<uint8_t>& used, std::vector<int32_t>& groups, HairCards& hair);

} // namespace velloran::detail
