#include "HairGrid.glsl"

// One pass (gFlag.w = 0, 1, 2 along x, y, z) of the chessboard distance to charge, capped at 5:
// pass 0 starts from 0 at a node with charge and 5 elsewhere, and every pass lowers a node's
// reach to the distance of a node within 4 along its axis plus that node's own reach. Passes 0
// and 2 write record word 4, pass 1 word 3. One thread per node.
layout(local_size_x = 64) in;

uint reachOf(uint n, uint pass) {
    if (pass == 0u)
        return isZero64(sumIn(n, 0u)) ? 5u : 0u;
    return gOut[kRecordWords * n + (pass == 1u ? 4u : 3u)];
}

void main() {
    uint n = threadIndex(gl_GlobalInvocationID, 64u);
    GridHead head = gridHead(false);
    if ((n >> 6) >= head.count)
        return;
    uint pass = gFlag.w;
    ivec3 c = gridCoordinates(false, n);
    ivec3 axis = kAxisSteps[2u * pass + 1u];
    uint best = reachOf(n, pass);
    for (uint d = 1u; d <= 4u && best > d; ++d)
        for (int side = -1; side <= 1; side += 2) {
            uint other = gridNode(false, head, c + axis * (side * int(d)));
            if (other != kNoNode)
                best = min(best, max(d, reachOf(other, pass)));
        }
    gOut[kRecordWords * n + (pass == 1u ? 3u : 4u)] = best;
}
