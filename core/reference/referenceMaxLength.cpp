/*
 * Tries the sources of a length limit in order of precedence and returns at the first that
 * applies.
 */
#include "reference/referenceMaxLength.h"

#include "reference/GuidesFromReferenceOptions.h"

#include <algorithm>

namespace velloran {

float referenceMaxLength(const GuidesFromReferenceOptions& options, float scalpSize,
                         float edgeLength, float hairLength) {
    const float S = scalpSize;
    if (options.maxLength > 0.0f)
        return options.maxLength;
    if (options.maxLength < 0.0f && edgeLength > 0.0f)
        return -options.maxLength * edgeLength;
    if (!(hairLength > 0.0f))
        return S;
    // With S = 14, a hairLength of 1 is doubled to 2 since 2 > 1.2, while 2 becomes 2.4 since 2 >
    // 2.4 fails.
    const float estimate = hairLength * (S / 7.0f > hairLength * 1.2f ? 2.0f : 1.2f);
    return std::clamp(estimate, 0.02f * S, S);
}

} // namespace velloran
