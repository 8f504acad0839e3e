// Runs one helper per work item so that tests can compare it with the CPU bit for bit.
// gFlag.x picks the helper; item t reads four floats at gIn[4t] and writes four at gOut[4t].
// The exact helpers also write the plain operation's result second.
layout(local_size_x = 64) in;

void main() {
    uint t = threadIndex(gl_GlobalInvocationID, 64u);
    if (t >= gPointCount)
        return;
    vec4 a = uintBitsToFloat(uvec4(gIn[4u * t], gIn[4u * t + 1u], gIn[4u * t + 2u], gIn[4u * t + 3u]));
    vec4 r = vec4(0.0);
    switch (gFlag.x) {
    case 0u: r.xy = vec2(divExact(a.x, a.y), a.x / a.y); break;
    case 1u: r.xy = vec2(sqrtExact(a.x), sqrt(a.x)); break;
    case 2u: r.x = rampAtOf(gRamp, a.x); break;
    case 3u: r.x = clamp01(a.x); break;
    case 4u: r.xyz = latticeNoise(a.xyz, octaveSeed(0u), 3u); break;
    default: break;
    }
    uvec4 bits = floatBitsToUint(r);
    gOut[4u * t] = bits.x;
    gOut[4u * t + 1u] = bits.y;
    gOut[4u * t + 2u] = bits.z;
    gOut[4u * t + 3u] = bits.w;
}
