/*
 * Merges indices into half-open runs in one ascending pass, sorting a copy only when the input is
 * not strictly ascending.
 */
#include "display/groupIndexRuns.h"

#include <algorithm>

namespace velloran {

std::vector<IndexRun> groupIndexRuns(const std::vector<uint32_t>& indices, uint32_t gap) {
    // An unordered list would shrink a run or end one before its start.
    const bool ascending =
        std::adjacent_find(indices.begin(), indices.end(),
                           [](uint32_t a, uint32_t b) { return a >= b; }) == indices.end();
    std::vector<uint32_t> sorted;
    if (!ascending) {
        sorted = indices;
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    }
    const std::vector<uint32_t>& list = ascending ? indices : sorted;
    std::vector<IndexRun> runs;
    for (const uint32_t index : list) {
        const uint64_t x = index;
        // With gap 4, the indices 3, 5, 9, 20 give [3, 10) and [20, 21): 9 is below 6 + 4, 20 is
        // not below 10 + 4.
        if (runs.empty() || x >= runs.back().end + gap)
            runs.push_back({x, x + 1});
        else
            runs.back().end = x + 1;
    }
    return runs;
}

} // namespace velloran
