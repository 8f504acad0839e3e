#include "DistanceField.glsl"
#include "HairGrid.glsl"

// Walks each strand from the first point its push moved (the word at its first point in the
// moves, gAux0) to its tip: adds the move, puts the point back at the input segment's length
// from the previous one and, with the scalp's tables (gFlag.x bit 2, distance field in gAux2
// from word 0), keeps it out of the scalp with up to two clearance pushes (seed words 4-6:
// offset, deepest push, search radius) where the grid's walls say it may come close.
// One thread per strand, in place in gOut.
layout(local_size_x = 64) in;

// Whether p may lie within margin of the scalp: the walls' heights blended over p's cell, a
// corner without wall data counting seed word 11 above it; a corner outside the active blocks
// always may.
bool gridMayTouchScalp(GridHead head, vec3 p, float margin) {
    vec3 f;
    ivec3 c = cellOfGrid(p, head.origin, f);
    precise float height = 0.0;
    for (uint d = 0u; d < 8u; ++d) {
        ivec3 corner = c + cornerOf(d);
        if (gridNode(false, head, corner) == kNoNode)
            return true;
        ivec3 world = corner + head.origin;
        float wall;
        vec3 normal;
        precise float above = seedFloat(11u);
        if (gridWall(world, wall, normal))
            above = wall + exactDot(normal, p - gridPosition(world));
        height += cornerWeight(f, d) * above;
    }
    return height < margin;
}

vec3 gridWalkStep(GridHead head, FieldTables tables, vec3 previous, vec3 p, float wanted) {
    vec3 q = keepLength(previous, p, wanted);
    float offset = seedFloat(4u);
    if ((gFlag.x & 4u) == 0u || !gridMayTouchScalp(head, q, 0.25 * gValue.y + offset))
        return q;
    for (uint push = 0u; push < 2u; ++push) {
        Probe probe = Probe(-infinity(), 0.0);
        vec3 delta;
        if (clearancePush(tables, q, offset, seedFloat(5u), seedFloat(6u), probe, delta) != 1u)
            break;
        precise vec3 pushed = q + delta;
        q = push == 0u ? keepLength(previous, pushed, wanted) : pushed;
    }
    return q;
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint begin = strandBegin(s);
    uint n = strandCountOf(s);
    if (n < 2u)
        return;
    uint first = gAux0[3u * begin];
    if (first == 0u || first >= n)
        return;
    GridHead head = gridHead(false);
    FieldTables tables;
    if ((gFlag.x & 4u) != 0u)
        tables = fieldTables();
    vec3 previous = loadOut(begin + first - 1u);
    for (uint i = first; i < n; ++i) {
        uint p = begin + i;
        vec3 move = uintBitsToFloat(uvec3(gAux0[3u * p], gAux0[3u * p + 1u], gAux0[3u * p + 2u]));
        precise vec3 moved = loadOut(p) + move;
        float wanted = apartExact(loadPoint(p), loadPoint(p - 1u));
        previous = gridWalkStep(head, tables, previous, moved, wanted);
        storePoint(p, previous);
    }
}
