/*
 * Flattens a card mesh into atlas entries, one pass in card order, so that entry i describes card
 * i.
 */
#include "cards/buildCardAtlas.h"

#include "cards/CardMeshRecords.h"
#include "cards/CardSpine.h"
#include "cards/cardStrandIds.h"

namespace velloran {

CardAtlas buildCardAtlas(const CardMesh& mesh, const StrandSet* strands) {
    CardAtlas atlas;
    atlas.cards.reserve(mesh.cards.size());
    for (const CardMesh::Card& card : mesh.cards) {
        // The reserve above makes room for every card, so adding an entry here never moves the
        // earlier ones.
        CardAtlas::Entry& entry = atlas.cards.emplace_back();
        entry.node = nodeName(mesh, card);
        entry.strands = cardStrandIds(card, strands);
        entry.cell = card.cell;
        entry.mirrored = card.mirrored;
        entry.textureWidth = cardWidth(card);
        entry.flyaway = card.flyaway;
        entry.feather = card.featherIndex >= 0;
        entry.colors = card.ownerColorSamples.empty() ? card.colorSamples : card.ownerColorSamples;
    }
    return atlas;
}

} // namespace velloran
