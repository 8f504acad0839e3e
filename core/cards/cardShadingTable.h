#pragma once

#include "cards/StrandShading.h"
#include "strands/CardMesh.h"

#include <map>
#include <vector>

namespace velloran {

class StrandSet;

// The shading of every strand set a list of cards reads, each made once, found by the set's
// identity. The sets must outlive the table.
struct CardShadingTable {
    std::map<const StrandSet*, StrandShading> entries;
    // For sets not in the table: no colours, the fallback (0.3, 0.2, 0.12).
    StrandShading missing;

    // The entry of the set, or `missing`.
    const StrandShading& find(const StrandSet* strands) const;
};

// A table holding `strands` (when not null) and every card's own strand set, each with the
// given fallback colour.
CardShadingTable cardShadingTable(const std::vector<CardMesh::Card>& cards,
                                  const StrandSet* strands, const Vec3f& fallback);

} // namespace velloran
