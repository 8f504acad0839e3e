#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

struct PlumeFeather;
struct PlumeSettings;

// The strongly connected groups of the graph from each feather to its `under` list, numbered
// as they complete (roots ascending, edges in list order).
std::vector<uint32_t> ringGroups(const std::vector<std::vector<uint32_t>>& under);

// Breaks the rings of roof-tile ordering: inside each group of two or more feathers the order
// is judged again along the group's summed direction.
void resolveRings(const std::vector<PlumeFeather>& feathers,
                  const std::vector<std::vector<uint32_t>>& neighbours,
                  std::vector<std::vector<uint32_t>>& under, const PlumeSettings& settings);

// The feathers by level: 0 with nothing under a feather, else one above the highest under it;
// each level ascending. Throws GraphError when the order goes round in a ring.
std::vector<std::vector<uint32_t>> featherLevels(const std::vector<std::vector<uint32_t>>& under);

} // namespace velloran
