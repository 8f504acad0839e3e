#pragma once

#include "operators/remapCollidingIds.h"

#include <memory>

namespace velloran {

class InstanceSet;
struct InstanceSpec;

// Whether spec x of set xs and spec y of set ys place the same instance: equal strand ids and
// seeds, the same prototype names (an index out of range names ""), then equal t, orient,
// direction, spin, scale and offset, floats compared as numbers (NaN never agrees).
bool sameInstanceSpec(const InstanceSet& xs, const InstanceSpec& x, const InstanceSet& ys,
                      const InstanceSpec& y);

// The instances of a joined with b: a's set when b has none, when both are one object, or when
// b's specs repeat a's leading ones; else a copy of a's (or an empty set) with b's remaining
// specs appended, their strand ids renamed by `remap`, b's names, materials and hiding flag
// merged in.
std::shared_ptr<const InstanceSet> mergeInstances(const std::shared_ptr<const InstanceSet>& a,
                                                  const std::shared_ptr<const InstanceSet>& b,
                                                  const IdRemap& remap);

} // namespace velloran
