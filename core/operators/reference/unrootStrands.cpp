/*
 * Clears roots on a copy, so other holders of the input set see no change.
 */
#include "operators/reference/unrootStrands.h"

#include "guides/GuideSet.h"
#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran {

std::shared_ptr<const StrandSet> unrootStrands(const std::shared_ptr<const StrandSet>& strands) {
    if (!strands || strands->strandCount() == 0)
        return strands;
    auto out = std::make_shared<StrandSet>(*strands);
    // The copied set still shares its arrays with the input; detaching the roots first keeps the
    // fill below from reaching the input's roots.
    std::vector<StrandRoot>& roots = out->roots.detach(out->arrayMutex);
    std::fill(roots.begin(), roots.end(), StrandRoot{});
    return out;
}

std::shared_ptr<const GuideSet> unrootGuides(const std::shared_ptr<const GuideSet>& guides) {
    if (!guides)
        return nullptr;
    auto out = std::make_shared<GuideSet>(*guides);
    for (Guide& guide : out->guides)
        guide.root = StrandRoot{};
    return out;
}

} // namespace velloran
