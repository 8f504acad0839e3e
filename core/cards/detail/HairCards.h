#pragma once

#include "cards/CardOrigin.h"
#include "strands/CardMesh.h"

#include <cstdint>
#include <vector>

namespace velloran {
class ScalpMesh;
class StrandSet;
struct CardStripScratch;
struct CardsSettings;
} // namespace velloran

namespace velloran::detail {

// The hair cards of one card build in order, each with the record of where it came from.
struct HairCards {
    std::vector<CardMesh::Card> cards;
    std::vector<CardOrigin> origins; // one per card
    int32_t sets = 0;                // card sets numbered so far
};

// Strands no card holds yet, and per strand whether the strip builder left it out of a card
// (it may go into a flyaway card but never joins one).
struct LooseStrands {
    std::vector<uint64_t> strands;
    std::vector<uint8_t> noJoin;
};

// Rebuilds a card from its strand list (sorted first) with its own origin, which makes the
// strip builder build just that card of its set; the card stays as it was when none comes back.
void rebuildCard(const StrandSet& strands, const ScalpMesh* scalp, const CardsSettings& settings,
                 const CardOrigin& origin, std::vector<uint64_t>* rejects,
                 CardStripScratch& scratch, CardMesh::Card& card);

} // namespace velloran::detail
