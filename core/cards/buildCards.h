#pragma once

#include "strands/CardMesh.h"

#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;
struct CardsSettings;

// The cards of the strands reaching a Cards node, within the settings' card budget: braid sets,
// clump cards (clumps by clumpChannel, else by root; merged, split and given sub-cards to fit the
// budget), flyaway cards, in that order, then the feather cards. Loose strands join a card near
// their root or become flyaway cards; rows follow the cards' lengths with segmentsByLength;
// alike cards share textures with variations; every card gets its colour samples. The cards'
// strand indices refer to `strands` (their `strands` stay null). A scalp without triangles
// counts as none. The same input gives the same cards at any thread count.
std::vector<CardMesh::Card> buildCards(const StrandSet& strands, const ScalpMesh* scalp,
                                       const CardsSettings& settings);

} // namespace velloran
