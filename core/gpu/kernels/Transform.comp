// Scales, turns and moves each strand: about its root in the root's frame, or about the pivot in
// world axes, each by its random share per strand. gOctaveSeeds rows 0-3 hold rotate (degrees),
// pivot, translate randomness and rotate randomness as floats.
layout(local_size_x = 64) in;

vec3 transformRow(uint row) { return uintBitsToFloat(gOctaveSeeds[row].xyz); }

// v turned about ax by turn.x, then about ay by turn.y, then about az by turn.z (degrees).
vec3 turnedBy(vec3 v, vec3 turn, vec3 ax, vec3 ay, vec3 az) {
    if (turn.x != 0.0)
        v = twistAbout(ax, v, turn.x * kRadiansPerDegree);
    if (turn.y != 0.0)
        v = twistAbout(ay, v, turn.y * kRadiansPerDegree);
    if (turn.z != 0.0)
        v = twistAbout(az, v, turn.z * kRadiansPerDegree);
    return v;
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint begin = strandBegin(s);
    uint n = strandCountOf(s);
    if (n == 0u)
        return;
    if (gFlag.y != 0u) {
        copyStrand(begin, n);
        return;
    }
    vec4 r = strandData(s);
    // The second record sits in the node's second block, gTable.z records on: S records past
    // the first even when the node runs on fewer strands than were uploaded.
    vec4 r2 = strandRecord(gTable.z + s);
    float k = fieldAt(0u, gValue.x, s, 0u);
    vec3 move = gValue2.xyz;
    if (gFlag.z != 0u)
        move += transformRow(2u) * r.xyz;
    vec3 turn = transformRow(0u);
    if (gFlag.w != 0u)
        turn += transformRow(3u) * vec3(r.w, r2.x, r2.y);
    if (gValue.y > 0.0)
        k *= max(0.0, 1.0 + gValue.y * r2.z);
    vec3 ax = vec3(1.0, 0.0, 0.0);
    vec3 ay = vec3(0.0, 1.0, 0.0);
    vec3 az = vec3(0.0, 0.0, 1.0);
    vec3 origin = transformRow(1u);
    vec3 offset = move;
    if (gFlag.x == 0u) {
        RootAxes frame = rootAxesOf(s, begin, n, vec3(0.0, -1.0, 0.0), true);
        ax = frame.t;
        ay = frame.n;
        az = frame.b;
        origin = loadPoint(begin);
        offset = frame.t * move.x + frame.n * move.y + frame.b * move.z;
    }
    vec3 X = turnedBy(vec3(1.0, 0.0, 0.0), turn, ax, ay, az);
    vec3 Y = turnedBy(vec3(0.0, 1.0, 0.0), turn, ax, ay, az);
    vec3 Z = turnedBy(vec3(0.0, 0.0, 1.0), turn, ax, ay, az);
    for (uint i = 0u; i < n; ++i) {
        vec3 v = (loadPoint(begin + i) - origin) * k;
        storePoint(begin + i, origin + (X * v.x + Y * v.y + Z * v.z) + offset);
    }
}
