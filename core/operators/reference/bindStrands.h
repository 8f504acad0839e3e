#pragma once

#include "operators/reference/bindRoot.h"

#include <memory>

namespace velloran {

class StrandSet;
struct GuideSet;

// Every strand moved rigidly onto this scalp (bindRoot of its root, first and second point);
// strands without points or whose root cannot be placed are dropped, the rest keep their order,
// widths and channels. A set without strands comes back as it is; when every strand binds, the
// result shares every array but roots and points with the input.
std::shared_ptr<const StrandSet> bindStrands(const std::shared_ptr<const StrandSet>& strands,
                                             const BindContext& context);

// The guides (and the related guides) bound by the same rule, each keeping its id, attributes,
// tube and level, its frame turned with its points; unbindable ones are dropped. Null for null
// or when no guide remains.
std::shared_ptr<const GuideSet> bindGuides(const std::shared_ptr<const GuideSet>& guides,
                                           const BindContext& context);

} // namespace velloran
