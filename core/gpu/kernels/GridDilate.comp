#include "HairGrid.glsl"

// One ring of dilation: a marked block (word 1) marks each of its 26 neighbours inside the
// block counts that is still empty with 2; blocks marked 2 do not spread. One thread per block.
layout(local_size_x = 64) in;

void main() {
    uint b = threadIndex(gl_GlobalInvocationID, 64u);
    if (b >= gridCells() || gOut[32u + b] != 1u)
        return;
    ivec3 counts = ivec3(int(gOut[12]), int(gOut[13]), int(gOut[14]));
    ivec3 block = ivec3(gridBlockAt(b));
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                ivec3 nb = block + ivec3(dx, dy, dz);
                if (any(lessThan(nb, ivec3(0))) || any(greaterThanEqual(nb, counts)))
                    continue;
                atomicCompSwap(gOut[32u + gridCellOf(uvec3(nb))], 0u, 2u);
            }
}
