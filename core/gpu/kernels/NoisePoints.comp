// The displacement of Noise, one thread per point; never run for a world and kinky node.
layout(local_size_x = 256) in;

void main() {
    uint p = threadIndex(gl_GlobalInvocationID, 256u);
    if (p >= gPointCount)
        return;
    PointAt at = pointAt(p);
    vec3 v = loadPoint(p);
    if (at.i == 0u) {
        storePoint(p, v);
        return;
    }
    float spacing = gFlag.z != 0u ? 0.0 : noiseSpacing(at.begin, at.n);
    storePoint(p, noiseAt(at.s, at.i, at.n, p, v, strandData(at.s), spacing));
}
