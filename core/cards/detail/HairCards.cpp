/*
 * Rebuilds one card in place after its strand list has grown, for the clump and the loose strand
 * passes.
 */
#include "cards/detail/HairCards.h"

#include "cards/buildCardStrips.h"

#include <algorithm>

namespace velloran::detail {

void rebuildCard(const StrandSet& strands, const ScalpMesh* scalp, const CardsSettings& settings,
                 const CardOrigin& origin, std::vector<uint64_t>* rejects,
                 CardStripScratch& scratch, CardMesh::Card& card) {
    std::sort(card.strandIndices.begin(), card.strandIndices.end());
    std::vector<CardMesh::Card> rebuilt =
        buildCardStrips(strands, card.strandIndices, scalp, settings, origin, rejects, scratch);
    // On an empty result the card keeps its old shape but also the sorted, possibly longer, strand
    // list.
    if (!rebuilt.empty())
        card = std::move(rebuilt.front());
}

} // namespace velloran::detail
