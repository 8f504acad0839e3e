#pragma once

#include "strands/CardMesh.h"
#include "strands/CardRecords.h"

#include <vector>

namespace velloran {

// One group per node name in order (one unnamed group without names; a card with a node index
// out of range joins the first): its cards, triangles, cards owning a texture, distinct
// feathers, and as strandHash a stamp of the name, the content of the strand sets the cards
// use (`strands` for cards without a set of their own; may be null), the card count and the
// cards' vertex positions; never 0.
std::vector<CardGroup> cardGroupsByNode(const CardMesh& mesh, const StrandSet* strands);

} // namespace velloran
