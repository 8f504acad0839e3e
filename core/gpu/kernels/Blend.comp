// Strand s's points moved from the first input (gIn) toward the second (gAux0).
layout(local_size_x = 64) in;

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    for (uint i = 0u; i < n; ++i)
        storePoint(b + i, blendAt(s, i, n, b + i));
}
