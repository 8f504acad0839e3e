// The widths of strand s's points into gOut, one float per point; the points stay.
layout(local_size_x = 64) in;

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    if (n == 0u)
        return;
    float total = strandLength(b, n);
    float vary = widthVary(s);
    float along = 0.0;
    for (uint k = 0u; k < n; ++k) {
        if (k > 0u)
            along += len3(loadPoint(b + k) - loadPoint(b + k - 1u));
        gOut[b + k] = floatBitsToUint(widthAt(s, b + k, k, n, along, total, vary));
    }
}
