#include "HairGrid.glsl"

// Numbers the marked blocks: each takes the next active index (word 15) and becomes index + 1,
// its entry in the active list its block. A block past the gFlag2.w reserved stays inactive and
// sets overflow bit 0 in words 16 and 17. One thread per block; the order is not fixed.
layout(local_size_x = 64) in;

void main() {
    uint b = threadIndex(gl_GlobalInvocationID, 64u);
    if (b >= gridCells() || gOut[32u + b] == 0u)
        return;
    uint index = atomicAdd(gOut[15], 1u);
    if (index >= gFlag2.w) {
        gOut[32u + b] = 0u;
        atomicOr(gOut[16], 1u);
        atomicOr(gOut[17], 1u);
        return;
    }
    gOut[32u + b] = index + 1u;
    gOut[32u + gridCells() + index] = b;
}
