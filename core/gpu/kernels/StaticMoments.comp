#include "HairGrid.glsl"

// The total charge and its moments over the nodes' lattice coordinates, 64-bit sums in grid
// words 18-25 (gOut): each group of 64 is one active block, reduced in shared memory by halves
// before its four atomic adds. One thread per node.
layout(local_size_x = 64) in;

shared uvec2 sSums[4][64];

void main() {
    uint n = threadIndex(gl_GlobalInvocationID, 64u);
    GridHead head = gridHead(true);
    if ((n >> 6) >= head.count)
        return;
    uint l = gl_LocalInvocationIndex;
    uvec2 q = sumIn(n, 0u);
    uvec3 c = uvec3(gridCoordinates(true, n));
    sSums[0][l] = q;
    sSums[1][l] = mul64(q, uvec2(c.x, 0u));
    sSums[2][l] = mul64(q, uvec2(c.y, 0u));
    sSums[3][l] = mul64(q, uvec2(c.z, 0u));
    for (uint stride = 32u; stride > 0u; stride >>= 1) {
        barrier();
        if (l < stride)
            for (uint k = 0u; k < 4u; ++k)
                sSums[k][l] = add64(sSums[k][l], sSums[k][l + stride]);
    }
    barrier();
    if (l == 0u)
        for (uint k = 0u; k < 4u; ++k)
            if (!isZero64(sSums[k][0]))
                atomicAdd64(18u + 2u * k, sSums[k][0]);
}
