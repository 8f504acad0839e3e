/*
 * Starts a card bake by merging the strand set's card meshes and laying the result out in one
 * atlas.
 */
#include "cards/CardBake.h"

#include "cards/CardMeshRecords.h"
#include "cards/layout.h"
#include "mesh/ScalpMesh.h"
#include "strands/CardMesh.h"
#include "strands/StrandSet.h"

#include <stdexcept>
#include <utility>

namespace velloran {

CardBake::CardBake(std::shared_ptr<const StrandSet> strandSet,
                   std::shared_ptr<const ScalpMesh> scalpMesh) {
    if (strandSet == nullptr || strandSet->cards.empty())
        throw std::runtime_error("no cards: add a Cards node to the graph");
    strands = std::move(strandSet);
    scalp = std::move(scalpMesh);
    // The merge makes a new mesh, so layout changes this bake's copy and not the shared const
    // ones.
    cards = std::make_shared<CardMesh>(mergeCardMeshes(strands->cards));
    if (cards->cards.empty())
        throw std::runtime_error("no cards: the Cards node made none (too few strands per clump?)");
    layout(*cards, cards->spacing);
}

} // namespace velloran
