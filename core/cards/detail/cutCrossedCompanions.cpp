/*
 * Ranks the cards that are not first in their set, marks as many as the excess asks for, then
 * closes the gaps in place. Cards and origins are parallel arrays, so both are moved and shortened
 * together.
 */
#include "cards/detail/cutCrossedCompanions.h"

#include <algorithm>

namespace velloran::detail {

void cutCrossedCompanions(HairCards& hair, int budget) {
    const std::size_t n = hair.cards.size();
    // Returning here also keeps n - budget below from wrapping.
    if (budget <= 0 || n <= static_cast<std::size_t>(budget))
        return;
    std::vector<std::size_t> candidates;
    for (std::size_t c = 0; c < n; ++c)
        if (hair.origins[c].indexInSet > 0)
            candidates.push_back(c);
    std::stable_sort(candidates.begin(), candidates.end(), [&](std::size_t a, std::size_t b) {
        const bool braidA = hair.cards[a].braid != -1;
        const bool braidB = hair.cards[b].braid != -1;
        if (braidA != braidB)
            return braidB;
        return hair.cards[a].strandIndices.size() < hair.cards[b].strandIndices.size();
    });
    // With 10 cards, a budget of 6 and 3 candidates, 3 are dropped and 7 stay, over the budget.
    const std::size_t drop = std::min(n - static_cast<std::size_t>(budget), candidates.size());
    std::vector<uint8_t> dropped(n, 0);
    for (std::size_t i = 0; i < drop; ++i)
        dropped[candidates[i]] = 1;
    std::size_t kept = 0;
    for (std::size_t c = 0; c < n; ++c) {
        if (dropped[c] != 0)
            continue;
        // Skips moving a card onto itself before the first gap.
        if (kept != c) {
            hair.cards[kept] = std::move(hair.cards[c]);
            hair.origins[kept] = hair.origins[c];
        }
        ++kept;
    }
    hair.cards.resize(kept);
    hair.origins.resize(kept);
}

} // namespace velloran::detail
