#include "HairGrid.glsl"

// Lays the grid out from the bounds: the origin margin gFlag.z cells below the lowest sample,
// node and block counts to past the highest, clamped to the reserved blocks (gFlag2.xyz). Bit 0
// of the overflow: more blocks along an axis than reserved; bit 1: more than 2^23 blocks. No
// finite sample: an empty grid. One thread.
layout(local_size_x = 1) in;

void main() {
    uvec3 lo = uvec3(gOut[0], gOut[1], gOut[2]);
    uvec3 hi = uvec3(gOut[3], gOut[4], gOut[5]);
    ivec3 origin = ivec3(0);
    ivec3 nodes = ivec3(0);
    ivec3 blocks = ivec3(0);
    uint overflow = 0u;
    if (all(lessThanEqual(lo, hi))) {
        float h = gValue.y;
        float margin = float(int(gFlag.z));
        vec3 f;
        vec3 first = vec3(floorDiv(fromOrdered(lo.x), h, f.x), floorDiv(fromOrdered(lo.y), h, f.y),
                          floorDiv(fromOrdered(lo.z), h, f.z)) - margin;
        vec3 last = vec3(floorDiv(fromOrdered(hi.x), h, f.x), floorDiv(fromOrdered(hi.y), h, f.y),
                         floorDiv(fromOrdered(hi.z), h, f.z));
        vec3 count = last + 2.0 + margin - first;
        vec3 wanted = floor((count + 3.0) / 4.0);
        if (wanted.x * wanted.y * wanted.z > 8388608.0)
            overflow = 2u;
        vec3 reserved = vec3(gFlag2.xyz);
        if (any(greaterThan(wanted, reserved)))
            overflow |= 1u;
        origin = ivec3(first);
        blocks = ivec3(min(wanted, reserved));
        nodes = ivec3(min(count, 4.0 * reserved));
    }
    for (uint a = 0u; a < 3u; ++a) {
        gOut[6u + a] = uint(origin[a]);
        gOut[9u + a] = uint(nodes[a]);
        gOut[12u + a] = uint(blocks[a]);
    }
    gOut[15] = 0u;
    gOut[16] = overflow;
    gOut[17] |= overflow;
    for (uint w = 18u; w < 28u; ++w)
        gOut[w] = 0u;
}
