// Every point of strand s learns its strand, for the per-point kernels.
layout(local_size_x = 64) in;

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    for (uint k = 0u; k < n; ++k)
        gOut[b + k] = s;
}
