// Strand s's result blended back toward what the graph node was given, by the affect:
// points in place in gOut from gIn (gFlag.z), widths in gOut2 from gAux1 (gFlag.y). A weight of
// 0 or less copies the words back, so the input returns exactly.
layout(local_size_x = 64) in;

float affectAt(uint s, uint p) {
    if (gFlag.x != 0u)
        return (gValue.y + (gValue.z - gValue.y) * uintBitsToFloat(gAux0[p])) * gValue.x;
    return fieldAt(0u, gValue.x, s, p);
}

void blendPoint(uint p, float m) {
    if (m <= 0.0) {
        for (uint c = 0u; c < 3u; ++c)
            gOut[3u * p + c] = gIn[3u * p + c];
        return;
    }
    vec3 was = loadPoint(p);
    storePoint(p, was + (loadOut(p) - was) * m);
}

void blendWidth(uint p, float m) {
    if (m <= 0.0) {
        gOut2[p] = gAux1[p];
        return;
    }
    float was = uintBitsToFloat(gAux1[p]);
    gOut2[p] = floatBitsToUint(was + (uintBitsToFloat(gOut2[p]) - was) * m);
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    if (n == 0u)
        return;
    bool perPoint = gFlag.x != 0u || fieldPerPoint(0u);
    float strandWeight = clamp01(affectAt(s, b));
    if (!perPoint && strandWeight >= 1.0)
        return;
    for (uint p = b; p < b + n; ++p) {
        float m = perPoint ? clamp01(affectAt(s, p)) : strandWeight;
        if (m >= 1.0)
            continue;
        if (gFlag.z != 0u)
            blendPoint(p, m);
        if (gFlag.y != 0u)
            blendWidth(p, m);
    }
}
