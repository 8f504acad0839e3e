// Strand s shortened to its kept share and laid back onto its points by arc length.
layout(local_size_x = 64) in;

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    float keep = fieldAt(0u, gValue.x, s, 0u);
    if (gValue.w > 0.0) {
        float fraction = fieldAt(1u, gValue.y, s, 0u);
        vec4 d = strandData(s);
        if (fraction >= 1.0 || d.w < fraction)
            keep *= 1.0 - (gValue.z + (gValue.w - gValue.z) * d.x);
    }
    // Written as a test so that a NaN keep counts as 0, as on the CPU.
    keep = keep > 0.0 ? keep : 0.0;
    if (n < 2u) {
        copyStrand(b, n);
        return;
    }
    float step = strandLength(b, n) * min(keep, 1.0) / float(n - 1u);
    ArcWalk walk = arcWalkStart(b);
    for (uint i = 0u; i < n; ++i)
        storePoint(b + i, arcWalkAt(walk, b, n, step * float(i)));
}
