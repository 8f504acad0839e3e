#pragma once

#include "operators/braid/BraidWeave.h"

#include <cstdint>
#include <vector>

namespace velloran {

// The output's writable "braidId" and "braidFlat" values and how braid numbers are made.
struct BraidChannels {
    float* braidId = nullptr;
    float* braidFlat = nullptr;
    // Added to every braid number, so that Braid nodes in a row do not share ids.
    int32_t baseId = 0;
    // One number per path when the paths were picked among the strands; empty: the braid index.
    std::vector<float> pathIds;

    // Marks strand i as a strand of braid b: the base id plus the braid's number, and flat (1)
    // for a cornrow. Safe from parallel tasks writing different strands.
    void assign(uint64_t i, std::size_t b, BraidStyle style) const;
};

} // namespace velloran
