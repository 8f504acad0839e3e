#pragma once

#include <cstddef>
#include <cstdint>

namespace velloran {

// Quantises the positive weights of up to 66 entries to 16 bits whose decoded values
// ((stored + 1) / 65536) sum to exactly 1, by largest remainder. Entries left at zero are
// dropped: references and values are compacted in place alongside. Returns the number kept; 0
// when no weight is positive or their sum is not finite.
std::size_t quantizeWeights16(uint32_t* references, const float* weights, float* values,
                              std::size_t count, uint16_t* quantized);

} // namespace velloran
