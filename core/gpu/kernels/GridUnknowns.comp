#include "HairGrid.glsl"

// Numbers the unknown nodes (record flag bit 1, records in gAux1) into the equation list
// (gOut2): colour 0 from the front, colour 1 from the back of the gFlag2.w x 64 entries, the
// counts in grid words 26 and 27. An equation: the node, its six neighbours (-x, +x, -y, +y,
// -z, +z; 0xFFFFFFFF none, 0xFFFFFFFE solid) and its source: Static's record word 2, or for
// SelfCollide h^2 (seed word 9) times the density's excess over the packing gValue2.w, divided
// by the density. One thread per node; the order within a colour is not fixed.
layout(local_size_x = 64) in;

void main() {
    uint n = threadIndex(gl_GlobalInvocationID, 64u);
    GridHead head = gridHead(true);
    if ((n >> 6) >= head.count || (gAux1[kRecordWords * n + 1u] & 2u) == 0u)
        return;
    ivec3 c = gridCoordinates(true, n);
    uint neighbours[6];
    for (uint e = 0u; e < 6u; ++e) {
        uint other = gridNode(true, head, c + kAxisSteps[e]);
        if (other != kNoNode && (gAux1[kRecordWords * other + 1u] & 1u) != 0u)
            other = kSolidNode;
        neighbours[e] = other;
    }
    float source;
    if ((gFlag.x & 1u) != 0u) {
        source = uintBitsToFloat(gAux1[kRecordWords * n + 2u]);
    } else {
        float density = float64(sumIn(n, 0u)) * 2.3283064365386963e-10;
        precise float excess = seedFloat(9u) * (density - gValue2.w);
        source = excess / density;
    }
    ivec3 world = c + head.origin;
    uint colour = uint(world.x + world.y + world.z) & 1u;
    uint slot = atomicAdd(gOut[26u + colour], 1u);
    uint entry = colour == 0u ? slot : gFlag2.w * 64u - 1u - slot;
    uint w = 8u * entry;
    gOut2[w] = n;
    for (uint e = 0u; e < 6u; ++e)
        gOut2[w + 1u + e] = neighbours[e];
    gOut2[w + 7u] = floatBitsToUint(source);
}
