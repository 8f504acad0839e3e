#include "HairGrid.glsl"

// Sets up Static's potential problem at every node: flags (record word 1; unknown within 4
// cells of charge, reach in word 4, and not solid), the far field as the potential's start
// (word 0; 0 inside a wall) and, for an unknown, its source (word 2): h^2 (seed word 9) times its
// density plus the far field at each missing neighbour. One thread per node.
layout(local_size_x = 64) in;

void main() {
    uint n = threadIndex(gl_GlobalInvocationID, 64u);
    GridHead head = gridHead(false);
    if ((n >> 6) >= head.count)
        return;
    ivec3 c = gridCoordinates(false, n);
    ivec3 world = c + head.origin;
    float height;
    vec3 normal;
    bool solid = gridWall(world, height, normal) && height < 0.0;
    bool unknown = gOut[kRecordWords * n + 4u] <= 4u && !solid;
    gOut[kRecordWords * n + 1u] = (solid ? 1u : 0u) | (unknown ? 2u : 0u);
    FarCharge far = farCharge(head);
    storeNode(n, 0u, solid ? 0.0 : farAt(far, gridPosition(world)));
    if (!unknown)
        return;
    float density = float64(sumIn(n, 0u)) * 2.3283064365386963e-10;
    precise float source = seedFloat(9u) * density;
    for (uint e = 0u; e < 6u; ++e)
        if (gridNode(false, head, c + kAxisSteps[e]) == kNoNode)
            source += farAt(far, gridPosition(world + kAxisSteps[e]));
    storeNode(n, 2u, source);
}
