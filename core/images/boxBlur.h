#pragma once

#include <cstddef>
#include <cstdint>

namespace velloran {

// One pass of the separable box blur: every output is the mean of the 2r + 1 samples centred
// on it along a row or a column of `length` samples, samples outside counting 0 and the
// divisor staying 2r + 1 at the borders. Source and destination share one layout; `stride` is
// the distance between rows (for rows) or between a column's samples (for columns).
struct BoxBlurPass {
    const float* source = nullptr;
    float* destination = nullptr;
    uint64_t stride = 0;
    int32_t radius = 0;
    int32_t length = 0;
};

// Blurs the rows [first, end), in parallel with the grain (0 counts as 1) when the range is
// longer than it. Each row keeps one running float sum, so the cost per sample does not
// depend on the radius.
void boxBlurRows(std::size_t first, std::size_t end, std::size_t grain, const BoxBlurPass& pass);

// The same for the columns [first, end).
void boxBlurColumns(std::size_t first, std::size_t end, std::size_t grain, const BoxBlurPass& pass);

} // namespace velloran
