/*
 * Reduces a node's per-input change records to those that can be walked as lists, and puts such a
 * list in strictly ascending order. A null result covers a missing port, an unknown change and an
 * every-strand change alike.
 */
#include "graph/IncrementalInput.h"

#include <algorithm>

namespace velloran {

std::shared_ptr<const StrandChanges> incrementalChanges(const IncrementalInput& record,
                                                        std::size_t i) {
    if (i >= record.inputChanges.size())
        return {};
    const auto& changes = record.inputChanges[i];
    if (!changes || changes->all)
        return {};
    return changes;
}

bool inputUnchanged(const IncrementalInput& record, std::size_t i) {
    const auto changes = incrementalChanges(record, i);
    return changes && changes->strands.empty();
}

std::shared_ptr<const StrandChanges>
sortedUniqueChanges(std::shared_ptr<const StrandChanges> changes) {
    // The >= test also catches equal neighbours: {2, 5, 9} comes back without a copy, while {5, 2,
    // 5} goes on and becomes {2, 5}.
    if (!changes || changes->all ||
        std::adjacent_find(changes->strands.begin(), changes->strands.end(),
                           [](uint32_t a, uint32_t b) { return a >= b; }) == changes->strands.end())
        return changes;
    // The record is const and may be shared, so the sort works on a copy.
    std::vector<uint32_t> strands = changes->strands;
    std::sort(strands.begin(), strands.end());
    strands.erase(std::unique(strands.begin(), strands.end()), strands.end());
    auto sorted = std::make_shared<StrandChanges>(std::move(strands));
    sorted->attributesOnly = changes->attributesOnly;
    return sorted;
}

} // namespace velloran
