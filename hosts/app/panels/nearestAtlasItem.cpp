#include "app/panels/nearestAtlasItem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace velloran::app {

std::size_t nearestAtlasItem(const nlohmann::json& atlasSize, const std::vector<int>& items) {
    double size = 2048.0;
    if (atlasSize.is_number() && !std::isnan(atlasSize.get<double>()))
        size = std::trunc(atlasSize.get<double>());
    // Within the items' span the nearest item stays the same; an infinity becomes an end.
    size = std::clamp(size, double(items.front()), double(items.back()));
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < items.size(); ++i)
        if (std::abs(items[i] - size) < std::abs(items[nearest] - size))
            nearest = i;
    return nearest;
}

} // namespace velloran::app
