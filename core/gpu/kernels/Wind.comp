// Bends each strand, segment by segment and keeping segment lengths, toward the wind by the
// strength (slot 0) along the profile ramp, with gusts, flutter and turbulence of gradient
// noise at the root. gValue = (strength, gust, frequency, turbulence); gValue2 = (direction,
// gust phase). gFlag.w set: looping, the noise sampled on a circle in a fourth dimension
// (gFlag.x loop angle, gFlag.y angular step, gFlag2 = (first loop axis, radius), as float bits);
// else gFlag.xyz the noise offset of the time. Octave seeds 0, 1 gusts, 2 flutter, 3
// turbulence. One thread per strand.
layout(local_size_x = 64) in;

float windGust(vec3 q) {
    return (latticeNoise(q, octaveSeed(0u), 1u).x +
            0.5 * latticeNoise(2.0 * q, octaveSeed(1u), 1u).x) / 1.5;
}

float windGust4(vec4 q) {
    return (latticeNoise4(q.xyz, q.w, octaveSeed(0u), 1u).x +
            0.5 * latticeNoise4(2.0 * q.xyz, 2.0 * q.w, octaveSeed(1u), 1u).x) / 1.5;
}

vec4 windLoopPoint(vec3 spot, vec3 dir) {
    float a = dot(spot, dir) * uintBitsToFloat(gFlag.y) - uintBitsToFloat(gFlag.x);
    float r = uintBitsToFloat(gFlag2.w);
    vec3 axis1 = uintBitsToFloat(gFlag2.xyz);
    return vec4(dot(spot, axis1), dot(spot, cross(dir, axis1)), r * cos(a), r * sin(a));
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    float base = n >= 2u ? fieldAt(0u, gValue.x, s, 0u) : 0.0;
    vec3 dir = gValue2.xyz;
    if (!(base > 0.0) || dot(dir, dir) == 0.0) {
        copyStrand(b, n);
        return;
    }
    vec3 root = loadPoint(b);
    bool looped = gFlag.w != 0u;
    vec3 q = vec3(0.0);
    vec4 q4 = vec4(0.0);
    if (looped)
        q4 = windLoopPoint(root * gValue.z, dir);
    else
        q = root * gValue.z - uintBitsToFloat(gFlag.xyz);
    float gust = gValue.y;
    float g = 0.0;
    if (gust > 0.0)
        g = looped ? windGust4(q4) : windGust(q);
    float amount = base * max(0.0, 1.0 + 1.5 * gust * g);
    if (!(amount > 0.0)) {
        copyStrand(b, n);
        return;
    }
    vec3 windDir = dir;
    if (gust > 0.0) {
        vec3 flutter = looped ? latticeNoise4(q4.xyz + vec3(17.3, -4.1, 9.7), q4.w + 2.9,
                                              octaveSeed(2u), 3u)
                              : latticeNoise(q + vec3(17.3, -4.1, 9.7), octaveSeed(2u), 3u);
        vec3 swayed = dir + flutter * (0.35 * gust);
        if (len3(swayed) > 1e-6)
            windDir = normalized(swayed);
    }
    float turbulence = gValue.w;
    vec3 turb = vec3(0.0);
    float phase = 0.0;
    if (turbulence > 0.0) {
        turb = turbulence *
               (looped ? latticeNoise4(4.0 * q4.xyz + vec3(-3.7, 11.9, 5.3), 4.0 * q4.w - 7.1,
                                       octaveSeed(3u), 3u)
                       : latticeNoise(4.0 * q + vec3(-3.7, 11.9, 5.3), octaveSeed(3u), 3u));
        phase = strandData(s).x;
    }
    storePoint(b, root);
    vec3 prev = root;
    for (uint i = 1u; i < n; ++i) {
        float t = paramAt(i, n);
        vec3 target = windDir;
        if (turbulence > 0.0) {
            vec3 f = windDir + turb * (t * sin(9.424778 * t - gValue2.w + phase));
            if (len3(f) > 1e-6)
                target = normalized(f);
        }
        float w = clamp(amount * rampAlong(i, n), 0.0, 1.0);
        vec3 segment = loadPoint(b + i) - loadPoint(b + i - 1u);
        float len = len3(segment);
        if (len > 0.0) {
            vec3 along = segment / len;
            vec3 turned = along * (1.0 - w) + target * w;
            if (len3(turned) < 1e-6)
                turned = along;
            prev = prev + normalized(turned) * len;
        }
        storePoint(b + i, prev);
    }
}
