#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace velloran {

class StrandSet;

// (strand id, strand index) for every strand, ascending by id and then index.
using StrandIdIndex = std::vector<std::pair<uint64_t, uint32_t>>;

// The id index of the strands; the index of the last set asked for is kept (by weak reference)
// and handed out again while that set lives. A lower bound on an id finds the lowest index of
// the strands that carry it. Null strands give an empty index. Safe from any thread.
std::shared_ptr<const StrandIdIndex> strandIdIndex(const std::shared_ptr<const StrandSet>& strands);

} // namespace velloran
