#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velloran {

struct OperatorInfo;

// The 13 node categories as (id, title), in listing order.
const std::vector<std::pair<std::string, std::string>>& nodeCategories();

// The index of the category id in nodeCategories; 13 for an id that is not listed.
int categoryOrder(const std::string& category);

// The 69 node type names in listing order.
const std::vector<std::string>& nodeTypeCatalog();

// The index of the type in nodeTypeCatalog; 69 for a type that is not listed, so unknown types
// sort after the known ones.
int nodeTypeOrder(const std::string& type);

// The type's info in the process-wide registry, or null.
const OperatorInfo* operatorInfo(const std::string& type);

// The registered label when there is one; else the name with a space before every capital that
// follows a small letter ("BlendNeighbors" gives "Blend Neighbors").
std::string nodeTypeLabel(const std::string& type);

} // namespace velloran
