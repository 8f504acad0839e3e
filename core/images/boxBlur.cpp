/*
 * Blurs lines in parallel with a sliding window; rows and columns share one line routine and
 * differ only in the base and step they hand it. Each task writes only its own line of the
 * destination. The source must stay unchanged during a pass, because samples behind the centre are
 * read again when they leave the window.
 */
#include "images/boxBlur.h"

#include "strands/parallelFor.h"

namespace velloran {

namespace {

// The running mean along one line whose samples sit `step` apart from `base`.
void blurLine(const BoxBlurPass& pass, std::size_t base, std::size_t step) {
    const int64_t r = pass.radius;
    const int64_t n = pass.length;
    const float divisor = static_cast<float>(2 * r + 1);
    const auto at = [&](int64_t t) { return base + static_cast<std::size_t>(t) * step; };
    float sum = 0.0f;
    // Sums the window around sample 0. With radius 1 and samples 3, 6, 9 it starts at 9, and the
    // outputs are 9/3, 18/3 and 15/3.
    for (int64_t o = -r; o <= r; ++o)
        if (o >= 0 && o < n)
            sum += pass.source[at(o)];
    for (int64_t i = 0; i < n; ++i) {
        pass.destination[at(i)] = sum / divisor;
        if (i + r + 1 < n)
            sum += pass.source[at(i + r + 1)];
        if (i - r >= 0)
            sum -= pass.source[at(i - r)];
    }
}

} // namespace

void boxBlurRows(std::size_t first, std::size_t end, std::size_t grain, const BoxBlurPass& pass) {
    parallelFor(
        first, end, [&](std::size_t row) { blurLine(pass, row * pass.stride, 1); }, grain);
}

void boxBlurColumns(std::size_t first, std::size_t end, std::size_t grain,
                    const BoxBlurPass& pass) {
    parallelFor(
        first, end, [&](std::size_t column) { blurLine(pass, column, pass.stride); }, grain);
}

} // namespace velloran
