// Swings each strand rigidly about its root toward its lag: the root's lag (gAux0: lag xyz and
// the root triangle, 0xFFFFFFFF for none) plus its triangle's response to the chord (gAux1: three
// rows of four floats per triangle, applied when the first row's w is set), times the strength
// (slot 0), turning by atan2(across, reach) spread along the profile ramp. Segment lengths are
// kept. One thread per strand.
layout(local_size_x = 64) in;

vec3 triangleRow(uint t, uint r) {
    uint w = 12u * t + 4u * r;
    return uintBitsToFloat(uvec3(gAux1[w], gAux1[w + 1u], gAux1[w + 2u]));
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    uint triangle = gAux0[4u * s + 3u];
    bool turns = triangle != 0xFFFFFFFFu && n >= 2u;
    vec3 first = loadPoint(b);
    vec3 chord = loadPoint(b + max(n, 1u) - 1u) - first;
    vec3 axis = vec3(0.0);
    float angle = 0.0;
    if (turns) {
        vec3 lag = uintBitsToFloat(uvec3(gAux0[4u * s], gAux0[4u * s + 1u], gAux0[4u * s + 2u]));
        if (uintBitsToFloat(gAux1[12u * triangle + 3u]) != 0.0)
            lag += vec3(dot(triangleRow(triangle, 0u), chord), dot(triangleRow(triangle, 1u), chord),
                        dot(triangleRow(triangle, 2u), chord));
        turns = lag != vec3(0.0);
        lag *= fieldAt(0u, gValue.x, s, b);
        float reach = len3(chord);
        turns = turns && reach > 1e-8;
        vec3 across = lag - chord * (dot(lag, chord) / (reach * reach));
        float side = len3(across);
        turns = turns && side > 0.0;
        axis = normalized(cross(chord, across));
        turns = turns && len3(axis) >= 0.5;
        angle = tieAtan2(side, reach);
    }
    if (!turns) {
        copyStrand(b, n);
        return;
    }
    storePoint(b, first);
    vec3 prev = first;
    vec3 prevIn = first;
    for (uint i = 1u; i < n; ++i) {
        vec3 point = loadPoint(b + i);
        prev = prev + twistAbout(axis, point - prevIn, angle * rampAlong(i, n));
        storePoint(b + i, prev);
        prevIn = point;
    }
}
