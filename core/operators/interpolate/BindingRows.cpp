/*
 * Copies a range of strands out of the chunked binding into flat arrays. fillGuideRows clips the
 * range, turns the entry counts into offsets and sizes the arrays; gatherBindingRows then fills
 * them in parallel. The offsets must be complete first, because they give each strand its own
 * stretch to write.
 */
#include "operators/interpolate/BindingRows.h"

#include "operators/interpolate/Binding.h"
#include "operators/interpolate/entryValues.h"
#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

namespace {

void gatherBindingRows(const Binding& binding, std::size_t first, BindingRows& rows) {
    parallelFor(
        0, rows.bound.size(),
        [&](std::size_t i) {
            // Root 600 is slot 88 of chunk 2, since 600 = 2 * 256 + 88.
            const std::size_t r = first + i;
            const BindingChunk& chunk = *binding.chunks[r / bindingChunkSize];
            const std::size_t slot = r % bindingChunkSize;
            const uint32_t from = chunk.offsets[slot];
            const uint32_t count = chunk.offsets[slot + 1] - from;
            const uint32_t to = rows.offsets[i];
            for (uint32_t j = 0; j < count; ++j) {
                rows.guides[to + j] = chunk.guideAt(from + j);
                rows.weights[to + j] = chunk.weights[from + j];
            }
            entryValues(chunk, from, count, rows.twists.data() + to);
            rows.nearestDistance2[i] = chunk.nearestDistance2[slot];
            rows.bound[i] = chunk.bound[slot] != 0 ? 1 : 0;
        },
        4096);
}

} // namespace

void fillGuideRows(const Binding& binding, std::size_t first, std::size_t count,
                   BindingRows& rows) {
    // Testing first before subtracting keeps the unsigned difference from wrapping. With 1000
    // roots, first 900 and count 256 give 100 strands.
    const std::size_t strands =
        first < binding.rootCount ? std::min<std::size_t>(count, binding.rootCount - first) : 0;
    rows.offsets.assign(strands + 1, 0);
    rows.nearestDistance2.assign(strands, 0.0f);
    rows.bound.assign(strands, 0);
    for (std::size_t i = 0; i < strands; ++i) {
        const std::size_t r = first + i;
        const BindingChunk& chunk = *binding.chunks[r / bindingChunkSize];
        const std::size_t slot = r % bindingChunkSize;
        // A running sum: entry counts 3, 0, 5 give offsets 0, 3, 3, 8.
        rows.offsets[i + 1] = rows.offsets[i] + (chunk.offsets[slot + 1] - chunk.offsets[slot]);
    }
    rows.guides.assign(rows.offsets.back(), 0);
    rows.weights.assign(rows.offsets.back(), 0);
    rows.twists.assign(rows.offsets.back(), 0.0f);
    gatherBindingRows(binding, first, rows);
}

} // namespace velloran
