// Gives each strand back the segment lengths of its reference (gFlag.x 0) or the reference's
// length, scaled about the root (1), or spaces its own points evenly (2). The reference is the
// uploaded one (gFlag.y 0: gAux0 per point the reference's segment lengths with its total, or -1
// for none, at the first point; gAux1 per strand its first segment) or, with gFlag.y set, the
// points of an earlier node in gAux0, on the same strands. One thread per strand.
layout(local_size_x = 64) in;

vec3 referencePoint(uint p) {
    return uintBitsToFloat(uvec3(gAux0[3u * p], gAux0[3u * p + 1u], gAux0[3u * p + 2u]));
}

float referenceSegment(uint b, uint i) {
    if (gFlag.y != 0u)
        return len3(referencePoint(b + i) - referencePoint(b + i - 1u));
    return uintBitsToFloat(gAux0[b + i]);
}

void spaceEvenly(uint b, uint n) {
    float spacing = strandLength(b, n) / float(n - 1u);
    ArcWalk walk = arcWalkStart(b);
    for (uint i = 1u; i < n; ++i)
        storePoint(b + i, arcWalkAt(walk, b, n, float(i) * spacing));
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    copyStrand(b, n);
    if (n < 2u)
        return;
    if (gFlag.x == 2u) {
        spaceEvenly(b, n);
        return;
    }
    float total;
    vec3 first;
    if (gFlag.y != 0u) {
        total = 0.0;
        for (uint k = 1u; k < n; ++k)
            total += len3(referencePoint(b + k) - referencePoint(b + k - 1u));
        first = referencePoint(b + 1u) - referencePoint(b);
    } else {
        total = uintBitsToFloat(gAux0[b]);
        first = uintBitsToFloat(uvec3(gAux1[4u * s], gAux1[4u * s + 1u], gAux1[4u * s + 2u]));
    }
    if (total < 0.0)
        return;
    vec3 root = loadPoint(b);
    if (gFlag.x == 1u) {
        float own = strandLength(b, n);
        if (!(own > 1e-8))
            return;
        float factor = total / own;
        for (uint i = 1u; i < n; ++i)
            storePoint(b + i, root + (loadPoint(b + i) - root) * factor);
        return;
    }
    // A point on the previous placed one goes on along the previous placed segment (the first
    // along the reference's first segment).
    vec3 previous = root;
    vec3 before = root;
    for (uint i = 1u; i < n; ++i) {
        vec3 d = loadPoint(b + i) - previous;
        if (!(len3(d) > 1e-8))
            d = i == 1u ? first : previous - before;
        float l = len3(d);
        vec3 placed = l > 1e-8 ? previous + d * (referenceSegment(b, i) / l) : previous;
        storePoint(b + i, placed);
        before = previous;
        previous = placed;
    }
}
