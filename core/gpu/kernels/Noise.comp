// Displaces every point of a strand but its root by gradient noise, one thread per strand.
layout(local_size_x = 64) in;

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    if (n == 0u)
        return;
    vec3 root = loadPoint(b);
    storePoint(b, root);
    vec4 record = strandData(s);
    if (gFlag.y != 0u && gFlag.z != 0u) {
        vec3 base = root * gValue.y;
        float arc = 0.0;
        vec3 before = root;
        for (uint i = 1u; i < n; ++i) {
            vec3 v = loadPoint(b + i);
            arc += len3(v - before);
            before = v;
            float a = noiseAmplitude(s, i, n, b + i, record.w);
            storePoint(b + i, a == 0.0 ? v : v + kinkAt(base, arc * gValue.y) * a);
        }
        return;
    }
    if (n < 2u)
        return;
    float spacing = gFlag.z != 0u ? 0.0 : noiseSpacing(b, n);
    for (uint i = 1u; i < n; ++i)
        storePoint(b + i, noiseAt(s, i, n, b + i, loadPoint(b + i), record, spacing));
}
