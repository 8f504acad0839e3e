/*
 * Derives the common guide row length from the strands' point counts, and its padded stride.
 */
#include "operators/interpolate/guideRowLength.h"

#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran {

std::size_t guideRowLength(const StrandSet& strands) {
    const std::vector<float>* preview = strands.strandChannel("_preview");
    std::size_t longest = 32;
    for (std::size_t i = 0; i < strands.strandCount(); ++i)
        if (preview == nullptr || (*preview)[i] >= 0.5f)
            longest = std::max<std::size_t>(longest, strands.strandPointCount(i));
    return longest;
}

// 33 becomes 36 / 4 * 4 = 36, while 32 becomes 35 / 4 * 4 = 32.
std::size_t guideRowStride(std::size_t rowLength) { return (rowLength + 3) / 4 * 4; }

} // namespace velloran
