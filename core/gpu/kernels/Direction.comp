// Turns each strand rigidly about its root so that its first segment heads at an inclination
// from the root's normal and a roll about it, by the strength's share of the turn.
layout(local_size_x = 64) in;

// A parameter read through field slot 0 or 1; any other slot is the plain number.
float directionParam(uint slot, float number, uint s) {
    return slot < 2u ? fieldAt(slot, number, s, 0u) : number;
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint begin = strandBegin(s);
    uint n = strandCountOf(s);
    bool rooted = n >= 2u && rootFrameOf(s, 0u).w != 0.0;
    float w = rooted ? min(directionParam(gFlag.w, gValue.z, s), 1.0) : 0.0;
    vec3 current = w > 0.0 ? firstDirectionIn(begin, n) : vec3(0.0);
    if (!(w > 0.0) || len3(current) < 0.5) {
        copyStrand(begin, n);
        return;
    }
    vec4 random = strandData(s);
    float inclination = directionParam(gFlag.y, gValue.x, s);
    if (gValue.w > 0.0)
        inclination += gValue.w * random.x;
    float roll = directionParam(gFlag.z, gValue.y, s);
    if (gValue2.w > 0.0)
        roll += gValue2.w * random.y;
    RootAxes frame = rootAxesOf(s, begin, n, gValue2.xyz, gFlag.x != 0u);
    float i = inclination * kRadiansPerDegree;
    float r = roll * kRadiansPerDegree;
    vec3 target = frame.n * cos(i) + (frame.t * cos(r) + frame.b * sin(r)) * sin(i);
    float c = clamp(dot(current, target), -1.0, 1.0);
    vec3 axis = cross(current, target);
    if (len3(axis) < 1e-6) {
        if (c > 0.0) {
            copyStrand(begin, n);
            return;
        }
        axis = anyPerpendicular(current);
    }
    axis = normalized(axis);
    float angle = acosAccurate(c) * w;
    vec3 p0 = loadPoint(begin);
    storePoint(begin, p0);
    for (uint k = 1u; k < n; ++k)
        storePoint(begin + k, p0 + twistAbout(axis, loadPoint(begin + k) - p0, angle));
}
