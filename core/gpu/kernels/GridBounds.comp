#include "HairGrid.glsl"

// The lowest and highest coordinates of every finite sample, as ordered integers in grid words
// 0-5. One thread per segment; a group meets in shared memory before its six atomics.
layout(local_size_x = 64) in;

shared uint sLow[3];
shared uint sHigh[3];

void main() {
    uint seg = threadIndex(gl_GlobalInvocationID, 64u);
    if (gl_LocalInvocationIndex < 3u) {
        sLow[gl_LocalInvocationIndex] = 0xFFFFFFFFu;
        sHigh[gl_LocalInvocationIndex] = 0u;
    }
    barrier();
    uvec3 low = uvec3(0xFFFFFFFFu);
    uvec3 high = uvec3(0u);
    if (seg < gFlag.y) {
        GridSegment g = gridSegment(seg);
        for (uint j = 0u; j < g.m; ++j) {
            float t;
            vec3 p = gridSample(g, j, t);
            if (!finite3(p))
                continue;
            uvec3 o = uvec3(orderedOf(p.x), orderedOf(p.y), orderedOf(p.z));
            low = min(low, o);
            high = max(high, o);
        }
    }
    for (uint a = 0u; a < 3u; ++a) {
        if (low[a] != 0xFFFFFFFFu)
            atomicMin(sLow[a], low[a]);
        if (high[a] != 0u)
            atomicMax(sHigh[a], high[a]);
    }
    barrier();
    if (gl_LocalInvocationIndex < 3u) {
        uint a = gl_LocalInvocationIndex;
        if (sLow[a] != 0xFFFFFFFFu)
            atomicMin(gOut[a], sLow[a]);
        if (sHigh[a] != 0u)
            atomicMax(gOut[3u + a], sHigh[a]);
    }
}
