#include "HairGrid.glsl"

// Clears the sums (gOut, seed word 12 words a node) and records (gOut2) of the active blocks'
// nodes. One thread per node slot.
layout(local_size_x = 64) in;

void main() {
    uint n = threadIndex(gl_GlobalInvocationID, 64u);
    if ((n >> 6) >= min(gAux1[15], gFlag2.w))
        return;
    uint words = seedWord(12u);
    for (uint w = 0u; w < words; ++w)
        gOut[n * words + w] = 0u;
    for (uint w = 0u; w < kRecordWords; ++w)
        gOut2[kRecordWords * n + w] = 0u;
}
