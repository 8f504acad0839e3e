// Bends each strand toward the weighted sum of its neighbours' shapes, each turned so that the
// neighbour's root normal lies along the strand's, by the strength (slot 0) and the profile
// ramp, and with gFlag.x scales it back to its own length. gAux0: per strand (first neighbour
// word, neighbour count), then (neighbour strand, weight bits) pairs; gAux1: per strand its root
// normal and 0. One thread per strand.
layout(local_size_x = 64) in;

vec3 rootNormal(uint s) {
    return uintBitsToFloat(uvec3(gAux1[4u * s], gAux1[4u * s + 1u], gAux1[4u * s + 2u]));
}

// Adds neighbour g's offsets from its root, turned from its normal onto `to` and weighed, to
// the points b + 1 ... of gOut; a neighbour of another point count is resampled by arc length.
void addNeighbour(uint b, uint n, vec3 to, uint g, float weight) {
    uint gb = strandBegin(g);
    uint gn = strandCountOf(g);
    // Fewer than two points resample to the root alone: no offset to add.
    if (gn < 2u)
        return;
    vec3 from = rootNormal(g);
    uint kind = 0u;
    vec3 axis = vec3(0.0);
    float c = 1.0;
    float invTurn = 0.0;
    if (len3(to) > 0.0 && len3(from) > 0.0) {
        c = exactDot(from, to);
        if (c < -0.999999) {
            kind = 1u;
            axis = anyPerpendicular(from);
        } else if (!(c > 0.999999)) {
            kind = 2u;
            axis = exactCross3(from, to);
            invTurn = divExact(1.0, 1.0 + c);
        }
    }
    vec3 root = loadPoint(gb);
    bool resampled = gn != n;
    float spacing = resampled ? strandLength(gb, gn) / float(n - 1u) : 0.0;
    ArcWalk walk = arcWalkStart(gb);
    for (uint j = 1u; j < n; ++j) {
        vec3 q = resampled ? arcWalkAt(walk, gb, gn, float(j) * spacing) : loadPoint(gb + j);
        storePoint(b + j, loadOut(b + j) + turnBy(kind, axis, c, invTurn, q - root) * weight);
    }
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    uint first = gAux0[2u * s];
    uint count = gAux0[2u * s + 1u];
    float a = n >= 2u ? clamp(fieldAt(0u, gValue.x, s, 0u), 0.0, 1.0) : 0.0;
    if (n < 2u || !(a > 0.0) || count == 0u) {
        copyStrand(b, n);
        return;
    }
    vec3 root = loadPoint(b);
    storePoint(b, root);
    for (uint j = 1u; j < n; ++j)
        storePoint(b + j, vec3(0.0));
    vec3 to = rootNormal(s);
    for (uint r = 0u; r < count; ++r)
        addNeighbour(b, n, to, gAux0[first + 2u * r], uintBitsToFloat(gAux0[first + 2u * r + 1u]));

    float lengthIn = 0.0;
    float lengthOut = 0.0;
    vec3 previousIn = root;
    vec3 previousOut = root;
    for (uint j = 1u; j < n; ++j) {
        vec3 own = loadPoint(b + j);
        vec3 offset = own - root;
        float f = a * clamp(rampAlong(j, n), 0.0, 1.0);
        vec3 blended = root + offset + (loadOut(b + j) - offset) * f;
        storePoint(b + j, blended);
        lengthIn += len3(own - previousIn);
        lengthOut += len3(blended - previousOut);
        previousIn = own;
        previousOut = blended;
    }
    if (gFlag.x == 0u || !(lengthIn > 1e-8) || !(lengthOut > lengthIn * 1e-6))
        return;
    float scale = lengthIn / lengthOut;
    for (uint j = 1u; j < n; ++j)
        storePoint(b + j, root + (loadOut(b + j) - root) * scale);
}
