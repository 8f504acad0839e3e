#include "HairGrid.glsl"

// The field E = -grad phi at every node that is not solid (record words 5-7), the far field
// standing in for missing neighbours and the node itself for solid ones; where the node has
// charge, the centroid of the charge in the 8 cells it is a corner of (words 8-10) and its
// density (word 11). One thread per node.
layout(local_size_x = 64) in;

void main() {
    uint n = threadIndex(gl_GlobalInvocationID, 64u);
    GridHead head = gridHead(false);
    if ((n >> 6) >= head.count || (nodeFlags(n) & 1u) != 0u)
        return;
    ivec3 c = gridCoordinates(false, n);
    ivec3 world = c + head.origin;
    FarCharge far = farCharge(head);
    float own = nodeFloat(n, 0u);
    float side[6];
    for (uint e = 0u; e < 6u; ++e) {
        uint other = gridNode(false, head, c + kAxisSteps[e]);
        side[e] = other == kNoNode ? farAt(far, gridPosition(world + kAxisSteps[e]))
                  : (nodeFlags(other) & 1u) != 0u ? own
                                                 : nodeFloat(other, 0u);
    }
    float scale = seedFloat(8u);
    storeNode(n, 5u, (side[0] - side[1]) * scale);
    storeNode(n, 6u, (side[2] - side[3]) * scale);
    storeNode(n, 7u, (side[4] - side[5]) * scale);
    uvec2 charge = sumIn(n, 0u);
    if (isZero64(charge))
        return;
    uvec2 total = zero64();
    uvec2 first[3] = uvec2[3](zero64(), zero64(), zero64());
    for (uint d = 0u; d < 8u; ++d) {
        ivec3 o = cornerOf(d);
        uint cell = gridNode(false, head, c - o);
        if (cell == kNoNode)
            continue;
        uvec2 m = sumIn(cell, 1u);
        if (isZero64(m))
            continue;
        total = add64(total, m);
        for (uint a = 0u; a < 3u; ++a)
            first[a] = add64(first[a], shifted(sumIn(cell, 2u + a), o[a], m));
    }
    float weight = float64(total);
    if (!(weight > 0.0))
        return;
    vec3 chargeCentre = gridPosition(world) +
                    vec3(float64(first[0]), float64(first[1]), float64(first[2])) / weight *
                        gValue.y;
    for (uint a = 0u; a < 3u; ++a)
        storeNode(n, 8u + a, chargeCentre[a]);
    storeNode(n, 11u, float64(charge) * 2.3283064365386963e-10);
}
