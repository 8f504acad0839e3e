// Turns each clump centre into a curve of 32 points and, when asked, a rotation-minimising
// frame per point, in the node's centres table; one thread per centre.
layout(local_size_x = 64) in;

vec3 tableAt(uint w) {
    return vec3(uintBitsToFloat(gOut[w]), uintBitsToFloat(gOut[w + 1u]),
                uintBitsToFloat(gOut[w + 2u]));
}

void storeTable(uint w, vec3 v) {
    gOut[w] = floatBitsToUint(v.x);
    gOut[w + 1u] = floatBitsToUint(v.y);
    gOut[w + 2u] = floatBitsToUint(v.z);
}

void storeFrame(uint w, vec3 t, vec3 n, vec3 b) {
    storeTable(w, t);
    storeTable(w + 3u, n);
    storeTable(w + 6u, b);
}

void main() {
    uint c = threadIndex(gl_GlobalInvocationID, 64u);
    uint count = gFlag.x;
    if (c >= count)
        return;
    uint base = 32u * c;
    vec3 p[32];
    if (gFlag.z != 0u) {
        for (uint k = 0u; k < 32u; ++k)
            p[k] = loadOut(base + k);
    } else {
        uint g = gAux0[c];
        uint begin = strandBegin(g);
        uint n = strandCountOf(g);
        if (n < 2u) {
            vec3 only = n == 1u ? loadPoint(begin) : vec3(0.0);
            for (uint k = 0u; k < 32u; ++k)
                p[k] = only;
        } else {
            float step = strandLength(begin, n) / 31.0;
            ArcWalk walk = arcWalkStart(begin);
            for (uint k = 0u; k < 32u; ++k)
                p[k] = arcWalkAt(walk, begin, n, float(k) * step);
        }
        for (uint k = 0u; k < 32u; ++k)
            storePoint(base + k, p[k]);
    }
    if (gFlag.y == 0u)
        return;

    // The root normal made perpendicular to the first segment; a zero first segment removes
    // nothing of it, as on the CPU.
    vec3 normal = tableAt(gAux.y + 288u * count + 4u * c);
    vec3 first = p[1] - p[0];
    vec3 along = normalized(first);
    vec3 across = normal - along * dot(normal, along);
    vec3 seed = dot(across, across) > 1e-8 ? normalized(across) : anyPerpendicular(first);

    vec3 t = along;
    vec3 nrm = seed - t * dot(seed, t);
    float nl = len3(nrm);
    nrm = nl > 1e-6 ? nrm / nl : anyPerpendicular(t);
    vec3 bin = cross(t, nrm);
    uint frames = gAux.y + 9u * base;
    storeFrame(frames, t, nrm, bin);
    for (uint k = 1u; k < 32u; ++k) {
        vec3 e1 = p[k] - p[k - 1u];
        float c1 = dot(e1, e1);
        if (c1 >= 1e-12) {
            vec3 next = normalized(k == 31u ? p[31] - p[30] : p[k + 1u] - p[k - 1u]);
            vec3 rL = nrm - e1 * ((2.0 / c1) * dot(e1, nrm));
            vec3 tL = t - e1 * ((2.0 / c1) * dot(e1, t));
            vec3 e2 = next - tL;
            float c2 = dot(e2, e2);
            vec3 r = c2 < 1e-12 ? rL : rL - e2 * ((2.0 / c2) * dot(e2, rL));
            vec3 u = r - next * dot(next, r);
            float ul = len3(u);
            nrm = ul > 0.0 ? u / ul : anyPerpendicular(next);
            t = next;
            bin = cross(t, nrm);
        }
        storeFrame(frames + 9u * k, t, nrm, bin);
    }
}
