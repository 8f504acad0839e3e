/*
 * Resolves a map into five scalar fields when constructed, so that each later read only picks a
 * channel's field and samples it.
 */
#include "graph/detail/FieldMap.h"

#include "graph/ParamSet.h"

#include <algorithm>

namespace velloran::detail {

FieldMap::FieldMap(const MapRef& map, std::shared_ptr<const ScalpMesh> scalp,
                   std::shared_ptr<const GuideSet> guides)
    : scalp_(std::move(scalp)), guides_(std::move(guides)) {
    ParamSet params;
    params.set("map", map);
    // Reads the members, as the pointers passed in have been moved from by now.
    const ScalarField resolved(params, "map", scalp_.get(), guides_.get());
    channels_.reserve(5);
    for (int channel = 0; channel < 5; ++channel)
        channels_.push_back(resolved.withChannel(channel));
}

float FieldMap::value(const StrandRoot& location, int channel) const {
    // Channel 7 reads field 4, and -1 reads field 0.
    return channels_[static_cast<std::size_t>(std::clamp(channel, 0, 4))].atRoot(location);
}

} // namespace velloran::detail
