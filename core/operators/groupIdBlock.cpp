/*
 * Finds the largest whole id in one pass, in which NaN drops out by failing the comparison, then
 * steps to the next block: 5 gives 4194304, and 4194304 gives 8388608.
 */
#include "operators/groupIdBlock.h"

#include "operators/stableStrandIds.h"

#include <cmath>

namespace velloran {

double groupIdBlockAbove(const std::vector<float>& ids, const std::vector<float>* preview) {
    double largest = -1.0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (preview && i < preview->size() && !((*preview)[i] >= 0.5f))
            continue;
        const double id = std::floor(static_cast<double>(ids[i]));
        if (id > largest)
            largest = id;
    }
    if (largest < 0.0)
        return 0.0;
    const auto block = static_cast<double>(stableStrandIdLimit);
    return (std::floor(largest / block) + 1.0) * block;
}

} // namespace velloran
