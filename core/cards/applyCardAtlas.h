#pragma once

#include "cards/CardAtlas.h"
#include "strands/CardMesh.h"

#include <cstdint>

namespace velloran {

// Lays the cards out as a stored atlas says, so that fresh cards line up with maps baked
// earlier: each card takes the entry of its node (of the whole atlas when its node has none)
// that lists most of its strand ids (an entry not yet taken, then the lower number, on equal
// votes); a card without votes takes an entry of its kind picked by the hash of its ids. The
// card gets the entry's cell, mirroring, width (when above 0) and colours (when as many as its
// own samples); the first card on a cell owns it and later ones name it as their textureOwner,
// and the buffers are rebuilt clamped to the cells. `strands` serves cards without a set of
// their own (may be null). Returns the cards matched by votes; 0, and nothing changed, for an
// empty atlas or mesh.
uint64_t applyCardAtlas(CardMesh& mesh, const CardAtlas& atlas, const StrandSet* strands);

} // namespace velloran
