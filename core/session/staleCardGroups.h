#pragma once

#include "strands/CardRecords.h"

#include <map>
#include <string>
#include <vector>

namespace velloran {

// Per group in order, whether its strands differ from those the card bake was made from: only
// when the manifest names a non-empty "Coverage" map and a "Strands" record, and then for a
// group the record lacks or holds another hash for.
std::vector<bool> staleCardGroups(const std::map<std::string, std::string>& cardMaps,
                                  const std::vector<CardGroup>& groups);

// The manifest names a non-empty "Coverage" map.
bool cardBakeMade(const std::map<std::string, std::string>& cardMaps);

} // namespace velloran
