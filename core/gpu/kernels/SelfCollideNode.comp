#include "HairGrid.glsl"

// Classifies each node and looks for a dense flat layer around it. Flags (record word 1):
// solid inside a wall, unknown when its mass exceeds the 64-bit threshold in seed words 0-1.
// A layer, from the moments of the 8 cells the node is a corner of, is where the hair packs
// denser than the packing gValue2.w allows in a sheet thin along its least axis: words 2-4 the
// axis, 5-7 the layer's centre, 8 its spread (the expansion factor minus 1). One thread per
// node; sums in gAux0, walls in gAux2.
layout(local_size_x = 64) in;

// A second moment of a cell re-centred on the node, the cell lying oa and ob cells below it
// along the moment's two axes: E[(fa - oa)(fb - ob)] m = ab - ob a - oa b + oa ob m.
uvec2 recentred(uvec2 ab, uvec2 a, int oa, uvec2 b, int ob, uvec2 m) {
    uvec2 r = ab;
    if (ob != 0)
        r = sub64(r, a);
    if (oa != 0)
        r = sub64(r, b);
    if (oa != 0 && ob != 0)
        r = add64(r, m);
    return r;
}

void main() {
    uint n = threadIndex(gl_GlobalInvocationID, 64u);
    GridHead head = gridHead(false);
    if ((n >> 6) >= head.count)
        return;
    ivec3 c = gridCoordinates(false, n);
    ivec3 world = c + head.origin;
    float wallHeight;
    vec3 wallNormal;
    bool wall = gridWall(world, wallHeight, wallNormal);
    bool solid = wall && wallHeight < 0.0;
    uvec2 mass = sumIn(n, 0u);
    bool unknown = greater64(mass, uvec2(seedWord(0u), seedWord(1u))) && !solid;
    gOut[kRecordWords * n + 1u] = (solid ? 1u : 0u) | (unknown ? 2u : 0u);
    if (isZero64(mass))
        return;
    float density = float64(mass) * 2.3283064365386963e-10;

    // The moments of the cells this node is a corner of, about the node, in fixed point.
    uvec2 total = zero64();
    uvec2 first[3] = uvec2[3](zero64(), zero64(), zero64());
    uvec2 second[6] = uvec2[6](zero64(), zero64(), zero64(), zero64(), zero64(), zero64());
    uvec2 widthSum = zero64();
    for (uint d = 0u; d < 8u; ++d) {
        ivec3 o = cornerOf(d);
        uint cell = gridNode(false, head, c - o);
        if (cell == kNoNode)
            continue;
        uvec2 m = sumIn(cell, 1u);
        if (isZero64(m))
            continue;
        uvec2 x = sumIn(cell, 2u);
        uvec2 y = sumIn(cell, 3u);
        uvec2 z = sumIn(cell, 4u);
        uvec2 xx = recentred(sumIn(cell, 5u), x, o.x, x, o.x, m);
        uvec2 yy = recentred(sumIn(cell, 6u), y, o.y, y, o.y, m);
        uvec2 zz = recentred(sumIn(cell, 7u), z, o.z, z, o.z, m);
        uvec2 xy = recentred(sumIn(cell, 8u), x, o.x, y, o.y, m);
        uvec2 xz = recentred(sumIn(cell, 9u), x, o.x, z, o.z, m);
        uvec2 yz = recentred(sumIn(cell, 10u), y, o.y, z, o.z, m);
        total = add64(total, m);
        first[0] = add64(first[0], shifted(x, o.x, m));
        first[1] = add64(first[1], shifted(y, o.y, m));
        first[2] = add64(first[2], shifted(z, o.z, m));
        second[0] = add64(second[0], xx);
        second[1] = add64(second[1], yy);
        second[2] = add64(second[2], zz);
        second[3] = add64(second[3], xy);
        second[4] = add64(second[4], xz);
        second[5] = add64(second[5], yz);
        widthSum = add64(widthSum, sumIn(cell, 11u));
    }
    float weight = float64(total);
    if (!(weight > 0.0))
        return;
    float packing = gValue2.w;
    float width = float64(widthSum) / weight;
    if (!(density / (0.5 * packing) > width + 0.15))
        return;
    vec3 mean = vec3(float64(first[0]), float64(first[1]), float64(first[2])) / weight;
    float cov[6];
    cov[0] = float64(second[0]) / weight - mean.x * mean.x;
    cov[1] = float64(second[1]) / weight - mean.y * mean.y;
    cov[2] = float64(second[2]) / weight - mean.z * mean.z;
    cov[3] = float64(second[3]) / weight - mean.x * mean.y;
    cov[4] = float64(second[4]) / weight - mean.x * mean.z;
    cov[5] = float64(second[5]) / weight - mean.y * mean.z;
    float least;
    float middle;
    vec3 axis;
    leastAxis(cov, least, middle, axis);
    if (!(len3(axis) > 0.5) || !(least < 0.6 * middle))
        return;
    float between = sqrt(12.0 * (max(least, 0.0) + 0.001875));
    float needed = density / max(1.0 - abs(dot(mean, axis)), 0.5) / packing;
    if (!(needed > between + width) || !(between > 0.0))
        return;
    float k = min(needed - width, between + 1.0) / between;
    float h = gValue.y;
    vec3 centre = gridPosition(world) + mean * h;
    if (wall && wallHeight > -h) {
        if (dot(axis, wallNormal) < 0.0)
            axis = -axis;
        centre -= axis * (0.5 * between * h);
    }
    for (uint a = 0u; a < 3u; ++a) {
        storeNode(n, 2u + a, axis[a]);
        storeNode(n, 5u + a, centre[a]);
    }
    storeNode(n, 8u, k - 1.0);
}
