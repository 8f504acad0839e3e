/*
 * Collects the shading of the distinct strand sets behind a list of cards, so that cards sharing a
 * set share one entry.
 */
#include "cards/cardShadingTable.h"

#include "strands/StrandSet.h"

namespace velloran {

const StrandShading& CardShadingTable::find(const StrandSet* strands) const {
    const auto it = entries.find(strands);
    return it != entries.end() ? it->second : missing;
}

CardShadingTable cardShadingTable(const std::vector<CardMesh::Card>& cards,
                                  const StrandSet* strands, const Vec3f& fallback) {
    CardShadingTable table;
    const auto add = [&](const StrandSet* set) {
        // Looking first avoids building a StrandShading again for a set already stored. Null is
        // never stored, so find(nullptr) gives `missing`.
        if (set != nullptr && table.entries.find(set) == table.entries.end())
            table.entries.emplace(set, StrandShading(*set, fallback));
    };
    add(strands);
    for (const CardMesh::Card& card : cards)
        add(card.strands.get());
    return table;
}

} // namespace velloran
