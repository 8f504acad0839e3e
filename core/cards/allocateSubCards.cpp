/*
 * Gives every group its unconstrained share of sub-cards, then, if a positive budget is exceeded,
 * takes cards back through a min-heap keyed on strands per sub-card.
 */
#include "cards/allocateSubCards.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

namespace velloran {

std::vector<int32_t> allocateSubCards(const std::vector<uint64_t>& counts, int wanted,
                                      int minStrands, int budget) {
    const auto least = static_cast<uint64_t>(std::max(minStrands, 1));
    const auto most = static_cast<uint64_t>(std::max(wanted, 1));
    std::vector<int32_t> cards(counts.size(), 0);
    int64_t total = 0;
    for (std::size_t g = 0; g < counts.size(); ++g) {
        if (counts[g] < least)
            continue;
        // With minStrands 5 and wanted 4, a group of 25 strands gets min(25 / 5, 4) = 4 and one of
        // 9 gets 1.
        cards[g] = static_cast<int32_t>(std::max<uint64_t>(1, std::min(counts[g] / least, most)));
        total += cards[g];
    }
    if (budget <= 0 || total <= budget)
        return cards;
    using Entry = std::pair<float, std::size_t>; // strands per sub-card, group
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    const auto ratio = [&](std::size_t g) {
        return static_cast<float>(counts[g]) / static_cast<float>(cards[g]);
    };
    for (std::size_t g = 0; g < counts.size(); ++g)
        if (cards[g] > 1)
            queue.emplace(ratio(g), g);
    // A popped group returns with its new ratio, so no stale entry remains. If the queue empties
    // first, the total stays above the budget.
    while (total > budget && !queue.empty()) {
        const std::size_t g = queue.top().second;
        queue.pop();
        --cards[g];
        --total;
        if (cards[g] > 1)
            queue.emplace(ratio(g), g);
    }
    return cards;
}

} // namespace velloran
