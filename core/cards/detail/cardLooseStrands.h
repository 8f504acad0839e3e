#pragma once

#include "cards/detail/HairCards.h"

#include <vector>

namespace velloran {
class ScalpMesh;
class StrandSet;
struct CardsSettings;
} // namespace velloran

namespace velloran::detail {

// The loose strands' share of the cards. With both loose strands and hair cards: each strand
// whose first point lies within max(mw, the card's root width) of the nearest card root (looked
// for within 3 mw, mw the median root width) may join that card's set; the others, farthest
// first, start flyaway cards (at most flyawayCards, within what `budget` leaves when above 0)
// that take every loose strand within mw / 2 of the first. The strands that could join and went
// into no flyaway card are added to every card of their set, and those cards are rebuilt.
// Returns the flyaway cards in list order.
std::vector<CardMesh::Card> cardLooseStrands(const StrandSet& strands, const ScalpMesh* scalp,
                                             const CardsSettings& settings, LooseStrands& loose,
                                             int budget, HairCards& hair);

} // namespace velloran::detail
