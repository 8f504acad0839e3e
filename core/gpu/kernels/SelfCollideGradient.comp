#include "HairGrid.glsl"

// The potential's gradient at every node that is not solid (record words 9-11, gOut): central
// differences (seed word 8 = 0.5 / h) over the six neighbours, a missing one counting 0 and a
// solid one as the node itself. One thread per node.
layout(local_size_x = 64) in;

void main() {
    uint n = threadIndex(gl_GlobalInvocationID, 64u);
    GridHead head = gridHead(false);
    if ((n >> 6) >= head.count || (nodeFlags(n) & 1u) != 0u)
        return;
    ivec3 c = gridCoordinates(false, n);
    float own = nodeFloat(n, 0u);
    float side[6];
    for (uint e = 0u; e < 6u; ++e) {
        uint other = gridNode(false, head, c + kAxisSteps[e]);
        side[e] = other == kNoNode                  ? 0.0
                  : (nodeFlags(other) & 1u) != 0u ? own
                                                  : nodeFloat(other, 0u);
    }
    float scale = seedFloat(8u);
    storeNode(n, 9u, (side[1] - side[0]) * scale);
    storeNode(n, 10u, (side[3] - side[2]) * scale);
    storeNode(n, 11u, (side[5] - side[4]) * scale);
}
