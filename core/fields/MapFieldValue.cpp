#include "fields/MapFieldValue.h"

#include "graph/ParamSet.h"

namespace velloran {

MapFieldValue::MapFieldValue(const ParamSet& params, std::shared_ptr<const ScalpMesh> scalp,
                             std::shared_ptr<const GuideSet> guides)
    : scalp_(std::move(scalp)), guides_(std::move(guides)),
      field_(params, "map", scalp_.get(), guides_.get()) {}

void MapFieldValue::validate(const StrandSet& strands) const {
    const std::lock_guard<std::mutex> lock(validateMutex_);
    field_.validate(strands);
}

} // namespace velloran
