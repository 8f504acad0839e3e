// The shared axis of every clump of a Curl by clumps: the mean of its members' centre lines at
// 32 samples, with their slopes, the frames carried along them, arc lengths, turn-arcs and hang
// stretch, 576 words per clump. 32 threads per clump (one per sample), two clumps per group.
layout(local_size_x = 64) in;

shared vec3 sAxis[64];
shared vec3 sSlope[64];

const uint kAxisWords = 576u;

void storeWord(uint w, float v) { gOut[w] = floatBitsToUint(v); }

void storeVector(uint w, vec3 v) {
    storeWord(w, v.x);
    storeWord(w + 1u, v.y);
    storeWord(w + 2u, v.z);
}

vec3 meanCentreLine(uint clump, float t) {
    uint count = gFlag.x;
    uint first = gAux0[clump];
    uint end = gAux0[clump + 1u];
    precise vec3 sum = vec3(0.0);
    for (uint m = first; m < end; ++m) {
        uint strand = gAux0[count + 1u + m];
        sum = sum + strandCurvePoint(strandBegin(strand), strandCountOf(strand), t, true);
    }
    return end > first ? divideBy(sum, float(end - first), true) : sum;
}

vec3 sampleSlope(uint base, uint k) {
    uint mid = k == 0u ? 1u : (k == 31u ? 30u : k);
    float h0, h1;
    vec3 s0 = secantOf(sAxis[base + mid - 1u], sAxis[base + mid], h0, true);
    vec3 s1 = secantOf(sAxis[base + mid], sAxis[base + mid + 1u], h1, true);
    uint form = k == 0u ? kSlopeStart : (k == 31u ? kSlopeEnd : kSlopeInside);
    return slopeOf(s0, h0, s1, h1, form, true);
}

// Thread 0 of a clump: frames, arcs and stretch along the samples.
void walkAxis(uint clump, uint base) {
    uint table = kAxisWords * clump;
    vec3 p[32];
    vec3 d[32];
    for (uint k = 0u; k < 32u; ++k) {
        p[k] = sAxis[base + k];
        d[k] = sSlope[base + k];
    }
    uint data = 8u * clump;
    vec3 normal = uintBitsToFloat(uvec3(gAux1[data], gAux1[data + 1u], gAux1[data + 2u]));
    vec4 r = uintBitsToFloat(
        uvec4(gAux1[data + 4u], gAux1[data + 5u], gAux1[data + 6u], gAux1[data + 7u]));
    float f = ((2.0 * r.z - 1.0) * (gValue.z * 0.5) + 1.0) * gValue.y;
    CurveFrame first = firstCurveFrame(d[0], p[0], p[1], normal);
    bool hang = gValue2.y > 0.0;
    float stretch[32];
    if (hang)
        curlHangStretch(p, d, 32u, first, f, curlSpacingKey(r), true, stretch);
    bool spaced = gFlag2.x != 0u || hang;
    AxisWalk w = axisWalkStart(first);
    for (uint k = 0u; k < 32u; ++k) {
        if (k > 0u)
            axisWalkStep(w, sampleSegment(p[k - 1u], p[k], d[k - 1u], d[k], true), k - 1u, 32u,
                         spaced, hang ? vec2(stretch[k - 1u], stretch[k]) : vec2(0.0), true);
        uint frame = table + 192u + 9u * k;
        storeVector(frame, w.frame.t);
        storeVector(frame + 3u, w.frame.n);
        storeVector(frame + 6u, w.frame.b);
        storeWord(table + 480u + k, w.arc);
        storeWord(table + 512u + k, w.turnArc);
        storeWord(table + 544u + k, hang ? stretch[k] : 1.0);
    }
}

void main() {
    uint x = gl_LocalInvocationID.x;
    uint group = gl_WorkGroupID.y * gDispatch.x + gl_WorkGroupID.x;
    uint k = x % 32u;
    uint base = x - k;
    uint clump = 2u * group + x / 32u;
    bool live = clump < gFlag.x;
    sAxis[x] = live ? meanCentreLine(clump, divExact(float(k), 31.0)) : vec3(0.0);
    barrier();
    if (live)
        sSlope[x] = sampleSlope(base, k);
    barrier();
    if (!live)
        return;
    uint table = kAxisWords * clump;
    storeVector(table + 3u * k, sAxis[x]);
    storeVector(table + 96u + 3u * k, sSlope[x]);
    if (k == 0u)
        walkAxis(clump, base);
}
