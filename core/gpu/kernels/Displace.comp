// Pushes every point but the root along one direction (the root's normal, or a fixed one) by the
// distance times the profile there.
layout(local_size_x = 64) in;

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint begin = strandBegin(s);
    uint n = strandCountOf(s);
    if (n == 0u)
        return;
    vec4 normal = rootFrameOf(s, 0u);
    vec3 dir = gFlag.x != 0u && normal.w != 0.0 ? normal.xyz : gValue2.xyz;
    bool perPoint = fieldPerPoint(0u);
    float amount = perPoint ? 0.0 : fieldAt(0u, gValue.x, s, 0u);
    storePoint(begin, loadPoint(begin));
    for (uint i = 1u; i < n; ++i) {
        float a = perPoint ? fieldAt(0u, gValue.x, s, begin + i) : amount;
        storePoint(begin + i, loadPoint(begin + i) + dir * (a * rampAlong(i, n)));
    }
}
