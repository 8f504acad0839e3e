// Winds every strand about an axis, its own centre line or its clump's (CurlAxes' table), as a
// helix, a wave, a zigzag or a coil: a frame carried along the axis places each point's offset.
layout(local_size_x = 64) in;

const uint kNoClump = 0xffffffffu;
const uint kAxisWords = 576u;

// What varies from strand to strand (or clump to clump).
struct CurlLook {
    float f;
    float phase;
    float vary;
    float plane;
    uint key;
};

CurlLook curlLookOf(vec4 r) {
    CurlLook v;
    v.phase = (r.x * uintBitsToFloat(gFlag.y) + gValue.w) * kTwoPi;
    v.vary = (2.0 * r.y - 1.0) * gValue.z + 1.0;
    v.f = ((2.0 * r.z - 1.0) * (gValue.z * 0.5) + 1.0) * gValue.y;
    v.plane = r.w * kTwoPi;
    v.key = curlSpacingKey(r);
    return v;
}

float curlZigzag(float a) {
    float v = a * 0.15915494 + 0.25;
    return 1.0 - abs(v - floor(v) - 0.5) * 4.0;
}

// How far a curl of radius r stretched by q narrows while its turns run at k a unit of
// length: 1 unstretched, 0 where it is pulled straight.
float curlShare(float r, float q, float k) {
    if (q <= 1.0 || r == 0.0)
        return 1.0;
    float turn = kTwoPi * k * r;
    if (turn == 0.0)
        return 0.0;
    float v = 1.0 - (q * q - 1.0) / (turn * turn);
    if (v >= 0.25)
        return sqrt(v);
    if (v > 0.0)
        return (1.25 - 3.0 * v) * 16.0 * v * v;
    return 0.0;
}

// The radius of point i before its variation, profile and ease.
float curlBaseRadius(uint s, uint begin, uint i, float radius0) {
    if (gFlag.w != 0u)
        return uintBitsToFloat(gAux0[begin + i]) * gValue.x;
    if (fieldPerPoint(0u))
        return fieldAt(0u, gValue.x, s, begin + i);
    return radius0;
}

// The offset of point i of n, frame F and turn-arc w on the axis, hang stretch q there.
vec3 curlOffset(CurlLook v, CurveFrame F, float w, float q, float base, uint i, uint n) {
    float t = paramAt(i, n);
    float s = min(1.0, max(4.0 * t, 4.0 * abs(v.f) * w));
    float r = s * s * (3.0 - 2.0 * s) * v.vary * base * rampAlong(i, n);
    if (q > 0.0) {
        float rate = 1.0;
        if (gValue2.x > 0.0)
            rate += gValue2.x * curlSpacingRate(v.key, abs(v.f) * w);
        r *= curlShare(v.vary * base, q, rate * curlProfileAt(t) * v.f);
    }
    float angle = kTwoPi * v.f * w + v.phase;
    if (gValue2.x > 0.0)
        angle += curlSign(v.f) * gValue2.x * curlSpacingTurns(v.key, abs(v.f) * w) * kTwoPi;
    if (gFlag.x == 1u || gFlag.x == 2u) {
        float wave = gFlag.x == 1u ? sin(angle) : curlZigzag(angle);
        return (F.n * cos(v.plane) + F.b * sin(v.plane)) * (r * wave);
    }
    return F.n * (r * cos(angle)) + F.b * (r * sin(angle));
}

// Frame, arc and turn-arc carried from the start of segment k to u along it.
void curlPlaceAlong(inout CurveFrame F, inout float arc, inout float w, CurveSegment c, uint k,
                    uint samples, float u, bool spaced, vec2 stretch, bool exact) {
    vec3 d = hermiteSlope(c, u);
    vec3 tangent = lengthOf(d, exact) > 0.0 ? unitOf(d, exact) : F.t;
    precise vec3 chord = hermitePoint(c, u) - c.p0;
    F = frameTransport(F, chord, tangent, exact);
    precise float along = arc + hermiteArc(c, u, exact);
    w = spaced ? w + curlSpacedArc(c, k, samples, u, stretch, exact) : along;
    arc = along;
}

vec3 tableVector(uint w) { return uintBitsToFloat(uvec3(gAux1[w], gAux1[w + 1u], gAux1[w + 2u])); }
float tableWord(uint w) { return uintBitsToFloat(gAux1[w]); }

void curlByClump(uint s, uint begin, uint n, uint clump) {
    uint data = 8u * clump;
    CurlLook v = curlLookOf(uintBitsToFloat(
        uvec4(gAux2[data + 4u], gAux2[data + 5u], gAux2[data + 6u], gAux2[data + 7u])));
    float radius0 = fieldPerPoint(0u) ? 0.0 : fieldAt(0u, gValue.x, s, 0u);
    bool hang = gValue2.y > 0.0;
    bool spaced = gFlag2.x != 0u || hang;
    uint table = kAxisWords * clump;
    for (uint i = 1u; i < n; ++i) {
        precise float x = 31.0 * paramAt(i, n);
        uint k = curveSegmentOf(x, 31u);
        precise float u = x - float(k);
        uint frame = table + 192u + 9u * k;
        CurveFrame F;
        F.t = tableVector(frame);
        F.n = tableVector(frame + 3u);
        F.b = tableVector(frame + 6u);
        float arc = tableWord(table + 480u + k);
        float w = spaced ? tableWord(table + 512u + k) : arc;
        vec2 stretch = hang ? vec2(tableWord(table + 544u + k), tableWord(table + 545u + k))
                            : vec2(0.0);
        if (u > 0.0) {
            CurveSegment c = sampleSegment(tableVector(table + 3u * k),
                                           tableVector(table + 3u * k + 3u),
                                           tableVector(table + 96u + 3u * k),
                                           tableVector(table + 99u + 3u * k), true);
            curlPlaceAlong(F, arc, w, c, k, 32u, u, spaced, stretch, true);
        }
        float q = hang ? stretch.x + (stretch.y - stretch.x) * u : 0.0;
        vec3 offset = curlOffset(v, F, w, q, curlBaseRadius(s, begin, i, radius0), i, n);
        storePoint(begin + i, loadPoint(begin + i) + offset);
    }
}

// The slopes of the m samples: the first exactly rounded, as the first frame needs it, the
// others plain.
void curveSlopesOf(vec3 p[32], uint m, out vec3 d[32]) {
    float h0, h1;
    vec3 s0 = secantOf(p[0], p[1], h0, true);
    d[0] = s0;
    d[1] = s0;
    if (m == 2u)
        return;
    vec3 s1 = secantOf(p[1], p[2], h1, true);
    d[0] = slopeOf(s0, h0, s1, h1, kSlopeStart, true);
    s1 = secantOf(p[0], p[1], h1, false);
    for (uint k = 1u; k + 1u < m; ++k) {
        s0 = s1;
        h0 = h1;
        s1 = secantOf(p[k], p[k + 1u], h1, false);
        d[k] = slopeOf(s0, h0, s1, h1, kSlopeInside, false);
    }
    d[m - 1u] = slopeOf(s0, h0, s1, h1, kSlopeEnd, false);
}

// The strand's own axis: its points (up to 32) or 32 samples of its centre line. Only what
// the first frame rests on is exactly rounded: the first three samples, the first slope and
// the centre line at 1/31.
void curlAlone(uint s, uint begin, uint n) {
    CurlLook v = curlLookOf(strandData(s));
    vec4 root = strandRecord(gTable.y + s);
    uint m = min(n, 32u);
    vec3 p[32];
    vec3 d[32];
    for (uint k = 0u; k < m; ++k)
        p[k] = m == n ? loadPoint(begin + k)
                      : strandCurvePoint(begin, n, quotientOf(float(k), 31.0, k < 3u), k < 3u);
    curveSlopesOf(p, m, d);
    CurveFrame first = firstCurveFrame(d[0], p[0], strandCurvePoint(begin, n, 0.032258064, true),
                                       root.w != 0.0 ? root.xyz : vec3(0.0));
    bool hang = gValue2.y > 0.0;
    float stretch[32];
    if (hang)
        curlHangStretch(p, d, m, first, v.f, v.key, false, stretch);
    bool spaced = gFlag2.x != 0u || hang;
    float radius0 = fieldPerPoint(0u) ? 0.0 : fieldAt(0u, gValue.x, s, 0u);
    AxisWalk walk = axisWalkStart(first);
    uint at = 0u;
    for (uint i = 1u; i < n; ++i) {
        precise float x = paramAt(i, n) * float(m - 1u);
        uint k = curveSegmentOf(x, m - 1u);
        precise float u = x - float(k);
        for (uint target = m == n ? i : k; at < target; ++at)
            axisWalkStep(walk, sampleSegment(p[at], p[at + 1u], d[at], d[at + 1u], false), at, m,
                         spaced, hang ? vec2(stretch[at], stretch[at + 1u]) : vec2(0.0), false);
        CurveFrame F = walk.frame;
        float arc = walk.arc;
        float w = walk.turnArc;
        vec2 pair = hang ? vec2(stretch[k], stretch[k + 1u]) : vec2(0.0);
        if (m != n && u > 0.0)
            curlPlaceAlong(F, arc, w, sampleSegment(p[k], p[k + 1u], d[k], d[k + 1u], false), k,
                           m, u, spaced, pair, false);
        float q = hang ? pair.x + (pair.y - pair.x) * u : 0.0;
        vec3 offset = curlOffset(v, F, w, q, curlBaseRadius(s, begin, i, radius0), i, n);
        storePoint(begin + i, loadPoint(begin + i) + offset);
    }
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint begin = strandBegin(s);
    uint n = strandCountOf(s);
    if (n == 0u)
        return;
    storePoint(begin, loadPoint(begin));
    if (n < 2u)
        return;
    uint clump = gFlag.z != 0u && gFlag.w == 0u ? gAux0[s] : kNoClump;
    if (clump == kNoClump)
        curlAlone(s, begin, n);
    else
        curlByClump(s, begin, n, clump);
}
