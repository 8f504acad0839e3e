#include "HairGrid.glsl"

// Marks the blocks that hold a corner of a finite sample's cell (block word 1). One thread per
// segment; a run of samples in one cell marks once.
layout(local_size_x = 64) in;

void main() {
    uint seg = threadIndex(gl_GlobalInvocationID, 64u);
    if (seg >= gFlag.y)
        return;
    GridHead head = gridHead(true);
    if (any(lessThanEqual(head.nodes, ivec3(0))))
        return;
    GridSegment g = gridSegment(seg);
    ivec3 marked = ivec3(-1);
    for (uint j = 0u; j < g.m; ++j) {
        float t;
        vec3 p = gridSample(g, j, t);
        if (!finite3(p))
            continue;
        vec3 f;
        ivec3 c = cellOfGrid(p, head.origin, f);
        if (all(equal(c, marked)))
            continue;
        marked = c;
        for (uint d = 0u; d < 8u; ++d) {
            ivec3 corner = c + cornerOf(d);
            if (any(lessThan(corner, ivec3(0))) || any(greaterThanEqual(corner, head.nodes)))
                continue;
            uint w = 32u + gridCellOf(uvec3(corner >> 2));
            if (gOut[w] == 0u)
                gOut[w] = 1u;
        }
    }
}
