/*
 * Selects from its own copy without a full sort, so {4, 1, 3, 2} gives 3.
 */
#include "reference/median.h"

#include <algorithm>

namespace velloran {

float median(std::vector<float> values) {
    if (values.empty())
        return 0.0f;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace velloran
