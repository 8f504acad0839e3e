// Bends each strand toward the direction segment by segment from the root, each segment
// carrying the turns of those above it; one thread per strand.
layout(local_size_x = 64) in;

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    vec3 down = gValue2.xyz;
    float amount = 0.0;
    float total = 0.0;
    if (n >= 2u) {
        amount = fieldAt(0u, gValue.x, s, 0u);
        total = strandLength(b, n);
    }
    if (!(amount > 0.0) || down == vec3(0.0) || !(total > 0.0)) {
        copyStrand(b, n);
        return;
    }
    vec3 previous = loadPoint(b);
    storePoint(b, previous);
    vec3 above = previous;
    vec4 carried = vec4(0.0, 0.0, 0.0, 1.0);
    float arc = 0.0;
    for (uint i = 1u; i < n; ++i) {
        vec3 here = loadPoint(b + i);
        vec3 seg = here - above;
        above = here;
        float len = len3(seg);
        if (!(len > 0.0)) {
            storePoint(b + i, previous);
            continue;
        }
        vec3 dir = turnApplied(carried, seg / len);
        float stiff = clamp(gValue.y * rampAt(arc / total), 0.0, 1.0);
        float below = max(0.0, total - (arc + 0.5 * len)) / total;
        float share = 1.0 - exp(-8.0 * amount * (1.0 - stiff) * below * (len / total));
        float c = clamp(dot(dir, down), -1.0, 1.0);
        vec3 axis = cross(dir, down);
        float sine = len3(axis);
        axis = sine > 1e-6 ? axis / sine : anyPerpendicular(dir);
        float angle = atan(sine, c) * share;
        vec4 turn = angle > 0.0 ? turnAboutAxis(axis, angle) : vec4(0.0, 0.0, 0.0, 1.0);
        previous += turnApplied(turn, dir) * len;
        storePoint(b + i, previous);
        carried = turnThen(carried, turn);
        arc += len;
    }
}
