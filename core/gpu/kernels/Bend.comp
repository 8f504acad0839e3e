// Bends each strand about its root towards a target direction (the root's normal, its texture
// direction, or a direction laid on the scalp), evenly from "start" to "end" along it, never past
// the target.
layout(local_size_x = 64) in;

float bendShare(float t) {
    float start = gValue.y;
    float end = gValue.z;
    if (end > start)
        return clamp((t - start) / (end - start), 0.0, 1.0);
    return t >= start ? 1.0 : 0.0;
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint begin = strandBegin(s);
    uint n = strandCountOf(s);
    float degrees = n >= 2u ? fieldAt(0u, gValue.x, s, 0u) : 0.0;
    if (gValue.w > 0.0)
        degrees *= 1.0 - gValue.w * strandData(s).x;
    vec3 chord = n >= 2u ? normalized(loadPoint(begin + n - 1u) - loadPoint(begin)) : vec3(0.0);
    if (degrees == 0.0 || len3(chord) < 0.5) {
        copyStrand(begin, n);
        return;
    }
    RootAxes frame = rootAxesOf(s, begin, n, gValue2.xyz, true);
    vec3 target = frame.n;
    if (gFlag.x == 1u) {
        target = frame.t;
    } else if (gFlag.x == 2u) {
        vec3 d = gValue2.xyz;
        vec3 laid = frame.onScalp ? d - frame.n * dot(frame.n, d) : d;
        target = len3(laid) > 1e-6 * len3(d) ? normalized(laid) : vec3(0.0);
    }
    bool bends = len3(target) >= 0.5;
    vec3 axis = cross(chord, target);
    float c = dot(chord, target);
    if (bends && len3(axis) < 1e-5) {
        bends = gFlag.x == 0u && c >= 0.0;
        axis = frame.b;
        degrees = -abs(degrees);
    }
    if (bends) {
        axis = normalized(axis);
        float current = acosAccurate(c) / kRadiansPerDegree;
        float low = gFlag.x == 0u ? min(0.0, current - 90.0) : current - 180.0;
        degrees = degrees > current ? current : (degrees < low ? low : degrees);
    }
    if (!bends || degrees == 0.0) {
        copyStrand(begin, n);
        return;
    }
    vec3 before = loadPoint(begin);
    vec3 moved = before;
    storePoint(begin, moved);
    for (uint i = 1u; i < n; ++i) {
        vec3 p = loadPoint(begin + i);
        vec3 segment = p - before;
        float turn = degrees * kRadiansPerDegree * bendShare(paramAt(i, n));
        moved += turn == 0.0 ? segment : twistAbout(axis, segment, turn);
        storePoint(begin + i, moved);
        before = p;
    }
}
