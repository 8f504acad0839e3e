/*
 * Gives the cards new atlas cells and rebuilds the mesh from them. Texture owners are repaired
 * first, because sizing, packing and copying rely on each card either owning a cell or naming a
 * card that does. buildMesh comes last, once every card has its cell.
 */
#include "cards/layout.h"

#include "cards/CardSpine.h"
#include "cards/buildMesh.h"
#include "cards/packAtlasCells.h"
#include "strands/Polyline.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

namespace {

// A spine of fewer than two points has no length, so the row points stand in.
float cardLength(const CardMesh::Card& card) {
    const std::vector<Vec3f>& points =
        card.spinePoints.size() >= 2 ? card.spinePoints : card.rowPoints;
    return polylineLength(points.data(), points.size());
}

// Repairs the owners in card order and returns the cards that own a cell. A chain (0 shows 1,
// which shows 2) is cut at its first card.
std::vector<std::size_t> repairTextureOwners(std::vector<CardMesh::Card>& cards) {
    std::vector<std::size_t> owners;
    const auto count = static_cast<int64_t>(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        int32_t& owner = cards[i].textureOwner;
        if (owner >= count || owner == static_cast<int64_t>(i))
            owner = -1;
        else if (owner >= 0 && cards[static_cast<std::size_t>(owner)].textureOwner < 0)
            continue;
        else if (owner >= 0)
            owner = -1;
        owners.push_back(i);
    }
    return owners;
}

} // namespace

void layout(CardMesh& mesh, float spacing) {
    mesh.positions.clear();
    mesh.normals.clear();
    mesh.texU.clear();
    mesh.texV.clear();
    mesh.quads.clear();
    mesh.spacing = spacing;

    std::vector<CardMesh::Card>& cards = mesh.cards;
    const std::vector<std::size_t> owners = repairTextureOwners(cards);
    std::vector<CellSize> sizes;
    sizes.reserve(owners.size());
    for (const std::size_t i : owners)
        sizes.push_back({cardWidth(cards[i]), cardLength(cards[i])});
    const std::vector<AtlasCell> cells = packAtlasCells(sizes, spacing > 0.0f ? spacing : 0.0f);
    // Cell j belongs to the j-th owner, not to card j.
    for (std::size_t j = 0; j < owners.size(); ++j)
        cards[owners[j]].cell = cells[j];
    for (CardMesh::Card& card : cards) {
        if (card.textureOwner < 0) {
            card.ownerColorSamples = card.colorSamples;
            continue;
        }
        const CardMesh::Card& owner = cards[static_cast<std::size_t>(card.textureOwner)];
        // Read from the owner's colorSamples, which this loop leaves alone, so the order of the
        // cards does not matter.
        card.ownerColorSamples = owner.colorSamples;
        card.cell = owner.cell;
    }
    buildMesh(mesh, false);
}

} // namespace velloran
