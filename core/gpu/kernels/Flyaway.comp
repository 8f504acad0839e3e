// Makes a random share of the strands strays: lengthened, pushed from the start parameter on
// by gradient noise and along the root direction. The strand's first record holds its noise
// offset and stray draw; its second, at gTable.z + s, its lengthening factor. gValue = (stray
// amount (slot 0), fraction (slot 1), frequency, start); gValue2 = (stand-out, lengthening).
// One thread per strand.
layout(local_size_x = 64) in;

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    vec4 d = strandData(s);
    if (!(d.w < fieldAt(1u, gValue.y, s, 0u)) || n < 2u) {
        copyStrand(b, n);
        return;
    }
    float amount = fieldAt(0u, gValue.x, s, 0u);
    // Read at the node's own block whatever its strand limit: the block holds the uploaded
    // strands' records.
    float extend = gValue2.y * uintBitsToFloat(gStrandData[4u * (gTable.z + s)]);
    float straight = gValue2.x;
    vec3 root = loadPoint(b);
    vec3 dir = normalized(loadPoint(b + 1u) - root);
    storePoint(b, root);
    for (uint i = 1u; i < n; ++i) {
        float t = paramAt(i, n);
        vec3 wander = vectorNoise(d.xyz + vec3(0.0, 0.0, t * gValue.z), 0.0);
        vec3 base = pointAlongIn(b, n, t * (1.0 + extend));
        vec3 push = wander * (1.0 - straight) + dir * (straight * (0.5 + 0.5 * len3(wander)));
        storePoint(b + i, base + push * (amount * smoothstepStd(gValue.w, 1.0, t)));
    }
}
