#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;
struct CardsSettings;

// One group index per strand (-1: none), numbered from 0. By the clumpChannel channel when the
// strands have it and some value rounds to an id of 0 or more (NaN, infinite and huge values are
// none): one group per id in order of first appearance. Otherwise by root: seeds picked in the
// order of hashed strand ids, each at least D / sqrt(n) / 2 from the others (D the diagonal of
// the roots' box, n = 60 without maxCards, else maxCards / (cardsPerClump x layers), at least
// 1), and every strand in the group of its nearest seed (the earlier on a tie); strands with a
// root that is not finite get no group. Strands marked in a non-empty `taken` get none.
std::vector<int32_t> groupStrands(const StrandSet& strands, const CardsSettings& settings,
                                  const std::vector<uint8_t>& taken);

// The number of root groups asked for: 60 without a budget, else the budget over the cards of
// one clump (cardsPerClump at least 1, layers 1 to 3), at least 1.
int64_t rootGroupsWanted(const CardsSettings& settings);

} // namespace velloran
