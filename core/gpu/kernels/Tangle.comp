// Pulls each strand that has a partner toward the partner's input shape at the same parameter,
// by a bump over a span about the centre its phase places, held back beyond the reach, then
// lays it again from the root with its own segment lengths. gAux0: per strand (partner or
// 0xFFFFFFFF, phase, weight, 0); gValue = (strength (slot 0), start, span, reach). One thread
// per strand.
layout(local_size_x = 64) in;

// A partner of one point stands at that point.
vec3 partnerAt(uint begin, uint n, float t) {
    return n < 2u ? loadPoint(begin) : pointAlongIn(begin, n, t);
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    copyStrand(b, n);
    uint partner = gAux0[4u * s];
    if (partner == 0xFFFFFFFFu || n < 2u)
        return;
    float phase = uintBitsToFloat(gAux0[4u * s + 1u]);
    float pairWeight = uintBitsToFloat(gAux0[4u * s + 2u]);
    float halfSpan = 0.5 * gValue.z;
    float low = min(gValue.y + halfSpan, 1.0);
    float centre = low + (max(1.0 - 0.5 * halfSpan, low) - low) * phase;
    float strength = clamp(fieldAt(0u, gValue.x, s, 0u), 0.0, 1.0);
    float reach = gValue.w;
    uint pb = strandBegin(partner);
    uint pn = strandCountOf(partner);
    bool moved = false;
    for (uint i = 1u; i < n; ++i) {
        float t = paramAt(i, n);
        float x = (t - centre) / halfSpan;
        if (!(abs(x) < 1.0))
            continue;
        float bump = (1.0 - x * x) * (1.0 - x * x);
        vec3 source = loadPoint(b + i);
        vec3 d = partnerAt(pb, pn, t) - source;
        float held = reach > 0.0 ? 1.0 - smoothstepStd(0.5 * reach, reach, len3(d)) : 1.0;
        float weight = pairWeight * strength * bump * held;
        if (weight > 0.0) {
            storePoint(b + i, source + d * weight);
            moved = true;
        }
    }
    if (!moved)
        return;
    vec3 previous = loadPoint(b);
    for (uint i = 1u; i < n; ++i) {
        vec3 segment = loadPoint(b + i) - loadPoint(b + i - 1u);
        vec3 d = loadOut(b + i) - previous;
        float l = len3(d);
        previous += l > 1e-12 ? d * (len3(segment) / l) : segment;
        storePoint(b + i, previous);
    }
}
