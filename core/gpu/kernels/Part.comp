// Combs strands whose roots lie within the width of a part line away from it, keeping every
// segment's length; one thread per strand.
layout(local_size_x = 64) in;

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    vec4 side = uintBitsToFloat(uvec4(gAux0[4u * s], gAux0[4u * s + 1u], gAux0[4u * s + 2u],
                                      gAux0[4u * s + 3u]));
    vec3 away = side.xyz;
    float d = side.w;
    float width = gValue.y;
    float amount = 0.0;
    if (n >= 2u && d >= 0.0 && d < width) {
        float closeness = 1.0 - d / width;
        amount = clamp01(fieldAt(0u, gValue.x, s, 0u)) * (closeness * closeness);
    }
    if (!(amount > 0.0) || len3(away) == 0.0) {
        copyStrand(b, n);
        return;
    }
    vec3 p = loadPoint(b);
    storePoint(b, p);
    vec3 before = p;
    for (uint i = 1u; i < n; ++i) {
        vec3 here = loadPoint(b + i);
        vec3 seg = here - before;
        before = here;
        float len = len3(seg);
        if (len > 0.0) {
            float w = clamp01(amount * rampAlong(i, n));
            vec3 along = seg / len;
            vec3 turned = along * (1.0 - w) + away * w;
            if (len3(turned) < 1e-6)
                turned = along;
            p += normalized(turned) * len;
        }
        storePoint(b + i, p);
    }
}
