#include "HairGrid.glsl"

// Starts a grid pass: the bounds words to their extremes, every other header and block word to
// 0. Word 17 gathers the overflow of all the node's passes and is cleared on the first one
// (gFlag.w = 0) only. One thread per word.
layout(local_size_x = 64) in;

void main() {
    uint w = threadIndex(gl_GlobalInvocationID, 64u);
    if (w >= 32u + gridCells() || (w == 17u && gFlag.w != 0u))
        return;
    gOut[w] = w < 3u ? 0xFFFFFFFFu : 0u;
}
