// The line frame (normal, tangent, side) of every point of strand s.
layout(local_size_x = 64) in;

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    if (n == 0u)
        return;
    vec3 up = rootNormalOf(s);
    StrandWindow w = windowStart(b);
    for (uint k = 0u; k < n; ++k) {
        windowAt(w, b, n, k);
        storeLineFrame(b + k, lineFrame(w.after - w.before, n, up));
    }
}
