/*
 * Names each guide's own root as the place where carryGuideSet takes the frames; the callback
 * returns a pointer into the guide, so no root is copied.
 */
#include "graph/followGuideSetAlongScalp.h"

#include "graph/detail/carryGuideSet.h"
#include "guides/Guide.h"

namespace velloran {

std::shared_ptr<const GuideSet> followGuideSetAlongScalp(std::shared_ptr<const GuideSet> set,
                                                         const ScalpMesh& first,
                                                         const ScalpMesh& second) {
    return detail::carryGuideSet(std::move(set), first, second,
                                 [](const Guide& guide) { return &guide.root; });
}

} // namespace velloran
