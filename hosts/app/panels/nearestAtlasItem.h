#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <vector>

namespace velloran::app {

// The index of the item nearest to a node's atlasSize truncated toward zero (2048 when it is
// not a number), the earlier item on a tie. Compared in double, so that no stored value, 1e30
// included, meets an undefined conversion. Requires items rising and not empty.
std::size_t nearestAtlasItem(const nlohmann::json& atlasSize, const std::vector<int>& items);

} // namespace velloran::app
