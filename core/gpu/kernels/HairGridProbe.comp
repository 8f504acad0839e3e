#include "HairGrid.glsl"

// Runs the grid helpers one per work item so that tests can check them against the C++ side.
// Item t reads eight words at gIn[8t] and writes eight at gOut[8t], for t below gPointCount.
// gFlag.x picks the helper: 0 orderedOf of word 0 and fromOrdered of that; 1 fixedOf of word 0
// (low, high); 2 leastAxis of words 0-5 (xx, yy, zz, xy, xz, yz): least, middle, axis.
layout(local_size_x = 64) in;

void main() {
    uint t = threadIndex(gl_GlobalInvocationID, 64u);
    if (t >= gPointCount)
        return;
    uint words[8];
    for (uint k = 0u; k < 8u; ++k)
        words[k] = gIn[8u * t + k];
    uint out8[8] = uint[8](0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u);
    if (gFlag.x == 0u) {
        out8[0] = orderedOf(uintBitsToFloat(words[0]));
        out8[1] = floatBitsToUint(fromOrdered(out8[0]));
    } else if (gFlag.x == 1u) {
        uvec2 v = fixedOf(uintBitsToFloat(words[0]));
        out8[0] = v.x;
        out8[1] = v.y;
    } else {
        float c[6];
        for (uint k = 0u; k < 6u; ++k)
            c[k] = uintBitsToFloat(words[k]);
        float least;
        float middle;
        vec3 axis;
        leastAxis(c, least, middle, axis);
        out8[0] = floatBitsToUint(least);
        out8[1] = floatBitsToUint(middle);
        for (uint k = 0u; k < 3u; ++k)
            out8[2u + k] = floatBitsToUint(axis[k]);
    }
    for (uint k = 0u; k < 8u; ++k)
        gOut[8u * t + k] = out8[k];
}
