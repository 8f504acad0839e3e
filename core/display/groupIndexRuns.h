#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// The strands [begin, end) of one partial upload.
struct IndexRun {
    uint64_t begin = 0;
    uint64_t end = 0;
};

// Runs covering the indices, ascending and disjoint: an index at least `gap` past the end of
// the current run starts a new one, a nearer one extends it (the strands between are uploaded
// too). The indices may come in any order and repeat: when they are not strictly ascending
// they are taken sorted and once each. Empty input gives no runs.
std::vector<IndexRun> groupIndexRuns(const std::vector<uint32_t>& indices, uint32_t gap);

} // namespace velloran
