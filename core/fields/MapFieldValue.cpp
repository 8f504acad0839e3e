/*
 * Passes field queries to one ScalarField, with a per-thread shortcut for values that depend on
 * the root alone.
 */
#include "fields/MapFieldValue.h"

#include "fields/detail/keptRootValue.h"
#include "graph/ParamSet.h"
#include "strands/StrandSet.h"

namespace velloran {

// Members initialise in declaration order: scalp_ and guides_ must stay declared before field_,
// which takes their raw pointers, and field_ before readsRootAlone_, which queries it.
MapFieldValue::MapFieldValue(const ParamSet& params, std::shared_ptr<const ScalpMesh> scalp,
                             std::shared_ptr<const GuideSet> guides)
    : scalp_(std::move(scalp)), guides_(std::move(guides)),
      field_(params, "map", scalp_.get(), guides_.get()),
      readsRootAlone_(
          field_.mapped && !field_.field() &&
          (field_.source() == MapSource::texture || field_.source() == MapSource::colorSet)),
      serial_(detail::newRootValueSerial()) {}

float MapFieldValue::atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const {
    if (!readsRootAlone_)
        return field_.atPoint(strands, strand, point);
    // The point index is not part of the key, so successive points of one strand can share a
    // single lookup.
    return detail::keptRootValue(serial_, strands.roots.get()[strand],
                                 [&] { return field_.atPoint(strands, strand, point); });
}

void MapFieldValue::validate(const StrandSet& strands) const {
    const std::lock_guard<std::mutex> lock(validateMutex_);
    field_.validate(strands);
}

} // namespace velloran
