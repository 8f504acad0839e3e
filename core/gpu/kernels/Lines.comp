// The line frame (normal, tangent, side) of every point of strand s.
layout(local_size_x = 64) in;

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    vec3 up = rootNormalOf(s);
    for (uint k = 0u; k < n; ++k)
        storeLineFrame(b + k, lineFrame(b, n, k, up));
}
