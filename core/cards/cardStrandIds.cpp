/*
 * Maps a card's strand indices to ids through the card's own strand set or a fallback.
 */
#include "cards/cardStrandIds.h"

#include "strands/StrandSet.h"

namespace velloran {

std::vector<uint64_t> cardStrandIds(const CardMesh::Card& card, const StrandSet* fallback) {
    const StrandSet* source = card.strands ? card.strands.get() : fallback;
    if (!source)
        return {};
    const std::vector<uint64_t>& ids = source->ids.get();
    std::vector<uint64_t> result;
    result.reserve(card.strandIndices.size());
    // Skipped indices leave no gap, so positions in the result need not match those in
    // strandIndices.
    for (const uint64_t index : card.strandIndices)
        if (index < ids.size())
            result.push_back(ids[index]);
    return result;
}

} // namespace velloran
