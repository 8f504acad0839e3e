#pragma once

#include "strands/CardMesh.h"
#include "strands/CardRecords.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

// A strand set's contentHash, computed ahead. The set is held so that no other set can take its
// address while the hash stands for it.
struct KnownContentHash {
    std::shared_ptr<const StrandSet> set;
    uint64_t hash = 0;
};

// The content hashes of the distinct sets the cards of `strands` use: each card's own set, else
// `strands` itself. Hashing a million strands takes seconds: an evaluation on another thread
// computes them ahead for cardGroupsByNode.
std::vector<KnownContentHash>
cardSourceContentHashes(const std::shared_ptr<const StrandSet>& strands);

// One group per node name in order (one unnamed group without names; a card with a node index
// out of range joins the first): its cards, triangles, cards owning a texture, distinct
// feathers, and as strandHash a stamp of the name, the content of the strand sets the cards
// use (`strands` for cards without a set of their own; may be null; taken from `known` where
// it holds the set), the card count and the cards' vertex positions; never 0.
std::vector<CardGroup> cardGroupsByNode(const CardMesh& mesh, const StrandSet* strands,
                                        const std::vector<KnownContentHash>& known = {});

} // namespace velloran
