#include "graph/detail/FieldMap.h"

#include "graph/ParamSet.h"

#include <algorithm>

namespace velloran::detail {

FieldMap::FieldMap(const MapRef& map, std::shared_ptr<const ScalpMesh> scalp,
                   std::shared_ptr<const GuideSet> guides)
    : scalp_(std::move(scalp)), guides_(std::move(guides)) {
    channels_.reserve(5);
    for (int channel = 0; channel < 5; ++channel) {
        MapRef one = map;
        one.component = channel;
        ParamSet params;
        params.set("map", one);
        channels_.emplace_back(params, "map", scalp_.get(), guides_.get());
    }
}

float FieldMap::value(const StrandRoot& location, int channel) const {
    return channels_[static_cast<std::size_t>(std::clamp(channel, 0, 4))].atRoot(location);
}

} // namespace velloran::detail
