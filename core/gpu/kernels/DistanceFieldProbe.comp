#include "DistanceField.glsl"

// Runs the distance-field lookups one per work item so that tests can check them on a table
// the C++ side knows word for word. Item t reads four words at gIn[4t] and writes eight at
// gOut[8t], for t below gPointCount. gFlag.x picks the lookup:
// 0 clearancePush of the point (x, y, z) with offset gValue.x, depth gValue.y, search radius
//   gValue.z (the side limit is gValue.w; gFlag.y non-zero relaxes the crease test): the push,
//   the answer, the probe's height and distance;
// 1 fromHalf of word 0; 2 fromOctahedral of words 0 and 1 as signed numbers.
layout(local_size_x = 64) in;

void main() {
    uint t = threadIndex(gl_GlobalInvocationID, 64u);
    if (t >= gPointCount)
        return;
    uvec4 words = uvec4(gIn[4u * t], gIn[4u * t + 1u], gIn[4u * t + 2u], gIn[4u * t + 3u]);
    vec4 a = uintBitsToFloat(words);
    vec4 first = vec4(0.0);
    vec4 second = vec4(0.0);
    if (gFlag.x == 0u) {
        sRelaxedCrease = gFlag.y != 0u;
        Probe probe = Probe(-infinity(), 0.0);
        vec3 delta;
        uint moved = clearancePush(fieldTables(), a.xyz, gValue.x, gValue.y, gValue.z, probe,
                                   delta);
        first = vec4(delta, float(moved));
        second = vec4(probe.heightLow, probe.distanceLow, 0.0, 0.0);
    } else if (gFlag.x == 1u) {
        first.x = fromHalf(words.x);
    } else {
        first.xyz = fromOctahedral(int(words.x), int(words.y));
    }
    uvec4 low = floatBitsToUint(first);
    uvec4 high = floatBitsToUint(second);
    for (uint k = 0u; k < 4u; ++k) {
        gOut[8u * t + k] = low[k];
        gOut[8u * t + 4u + k] = high[k];
    }
}
