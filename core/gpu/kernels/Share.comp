// Blends each clump centre's curve, relative to its first point, toward the mean shape of its
// neighbours; one thread per centre.
layout(local_size_x = 64) in;

void main() {
    uint c = threadIndex(gl_GlobalInvocationID, 64u);
    if (c >= gFlag.x)
        return;
    uint base = 32u * c;
    vec3 m0 = loadPoint(base);
    storePoint(base, m0);
    uint k = gAux0[9u * c];
    for (uint i = 1u; i < 32u; ++i) {
        vec3 m = loadPoint(base + i);
        if (k == 0u) {
            storePoint(base + i, m);
            continue;
        }
        vec3 shape = vec3(0.0);
        for (uint j = 0u; j < k; ++j) {
            uint other = 32u * gAux0[9u * c + 1u + j];
            shape += loadPoint(other + i) - loadPoint(other);
        }
        vec3 offset = m - m0;
        storePoint(base + i, m0 + offset + (shape / float(k) - offset) * gValue2.z);
    }
}
