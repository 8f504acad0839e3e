#pragma once

#include "cards/CardMapBytes.h"
#include "cards/CardMaps.h"

#include <memory>

namespace velloran {

class ScalpMesh;
class StrandSet;
struct CardMesh;

// A card bake: the strands and scalp it was made from, their cards merged and laid out in one
// atlas, and either the 8-bit maps (in-memory bake) or the float maps (export bake).
struct CardBake {
    std::shared_ptr<const StrandSet> strands;
    std::shared_ptr<CardMesh> cards;
    CardMapBytes mapBytes;
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const CardMaps> maps;
    // Its progress callback stopped it: neither kind of maps, so there is nothing to write.
    bool stopped = false;

    CardBake() = default;
    // Takes the strands and scalp, merges the strands' card meshes and lays them out at the
    // merged spacing. Throws std::runtime_error "no cards: add a Cards node to the graph" for
    // null strands or strands without card meshes, "no cards: the Cards node made none (too few
    // strands per clump?)" when the meshes hold no card.
    CardBake(std::shared_ptr<const StrandSet> strands, std::shared_ptr<const ScalpMesh> scalp);
};

} // namespace velloran
