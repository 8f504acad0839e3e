#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

struct Binding;

// A range of strands' binding as flat rows, as the GPU preview reads it: one run of entries per
// strand, each a guide index, its 16-bit weight and its twist. The caller owns it.
struct BindingRows {
    // Strands + 1 values: the entries of strand i of the range are [offsets[i], offsets[i + 1]).
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> guides;
    // Stored as in the chunk: q means (q + 1) / 65536.
    std::vector<uint16_t> weights;
    // Radians, 0 for an entry without one.
    std::vector<float> twists;
    std::vector<float> nearestDistance2;
    std::vector<uint8_t> bound;
};

// Fills the rows of the strands [first, first + count) that the binding holds (none when first
// is past its last root), gathering them in parallel.
void fillGuideRows(const Binding& binding, std::size_t first, std::size_t count, BindingRows& rows);

} // namespace velloran
