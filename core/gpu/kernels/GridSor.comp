#include "HairGrid.glsl"

// One over-relaxed sweep of the colour gFlag.w over the equation list (gAux0): the node's
// potential (record word 0, gOut) moves by seed word 2 of the way to (sum of its neighbours +
// source) / 6; a solid neighbour counts as the node itself, a missing one as 0. A sweep reads
// only the other colour, so it is the same in any order. One thread per equation.
layout(local_size_x = 64) in;

void main() {
    uint t = threadIndex(gl_GlobalInvocationID, 64u);
    uint colour = gFlag.w;
    if (t >= gAux1[26u + colour])
        return;
    uint entry = colour == 0u ? t : gFlag2.w * 64u - 1u - t;
    uint w = 8u * entry;
    uint n = gAux0[w];
    float here = nodeFloat(n, 0u);
    precise float sum = 0.0;
    for (uint e = 0u; e < 6u; ++e) {
        uint other = gAux0[w + 1u + e];
        if (other == kNoNode)
            continue;
        sum += other == kSolidNode ? here : nodeFloat(other, 0u);
    }
    precise float towards = sum + uintBitsToFloat(gAux0[w + 7u]);
    float mean = divExact(towards, 6.0);
    precise float next = here + seedFloat(2u) * (mean - here);
    storeNode(n, 0u, next);
}
