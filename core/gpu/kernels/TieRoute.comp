#include "DistanceField.glsl"

// Finds each tied strand's place in the ring and its route over the scalp to it, into 34 slots
// of four words per strand of gOut: slot 0 (count c, tail start k, 1, 0), slots 1 .. c the
// route from the strand's start to its ring point, over the outward bulges of the scalp seen
// from its centre and lifted off it. An untied strand gets slot 0 = 0.
// gAux0 the start triangles, gAux1 the frame, gAux2 the field table, gOut2 the incoming tail
// values; gValue.xy radius and tightness, gValue2.z the lift, gFlag.x bit 8 a scalp, gFlag2.xyz
// the tie's centre, gOctaveSeeds words 3-5 the scalp's centre. One thread per strand.
layout(local_size_x = 64) in;

const uint kSlots = 34u;
// Samples stop one short of 32 steps, so at most 31 of them sit between start and ring point
// and the route fits slots 1 to 33 even where an arc-cosine comes out a little past pi.
const uint kMostSteps = 32u;
const uint kMostSamples = kMostSteps - 1u;

uint sSlotBase = 0u;

void writeSlot(uint j, vec3 p, float w) {
    uint at = 4u * (sSlotBase + j);
    gOut[at] = floatBitsToUint(p.x);
    gOut[at + 1u] = floatBitsToUint(p.y);
    gOut[at + 2u] = floatBitsToUint(p.z);
    gOut[at + 3u] = floatBitsToUint(w);
}

void writeHead(uint count, uint k) {
    uint at = 4u * sSlotBase;
    gOut[at] = count;
    gOut[at + 1u] = k;
    gOut[at + 2u] = count > 0u ? 1u : 0u;
    gOut[at + 3u] = 0u;
}

// The bundle's outline at an angle, blended between the two nearest bin middles.
float outlineAt(float angle) {
    precise float x = (angle + kPi) / (2.0 * kPi) * 64.0 - 0.5;
    float below = floor(x);
    uint k0 = isNaNBits(x) ? 0u : uint(int(below)) & 63u;
    float f = x - below;
    return (1.0 - f) * uintBitsToFloat(gAux1[32u + k0]) +
           f * uintBitsToFloat(gAux1[32u + ((k0 + 1u) & 63u)]);
}

// The convex chain from the start as seen from the scalp's centre, in the plane of (ua, w):
// kept in slots 1 .. count, its plane coordinates beside it.
vec2 sChainAt[kMostSamples + 2u];
uint sChainCount = 0u;

void pushConvex(vec2 c, vec3 p, float angle) {
    while (sChainCount >= 2u) {
        vec2 b = sChainAt[sChainCount - 1u];
        vec2 a = sChainAt[sChainCount - 2u];
        if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) > 0.0)
            break;
        sChainCount -= 1u;
    }
    sChainAt[sChainCount] = c;
    writeSlot(sChainCount + 1u, p, angle);
    sChainCount += 1u;
}

// The route's points between start and ring point: arc samples from a toward b about the
// scalp's centre c, each moved to the scalp near the last one found and lifted, kept in order
// of their angle when they lie strictly between the two ends.
void routeOverScalp(uint s, vec3 start, vec3 ring, vec3 c, float angle) {
    vec3 a = start - c;
    vec3 b = ring - c;
    float la = len3(a);
    float lb = len3(b);
    sChainCount = 0u;
    if ((gFlag.x & 8u) == 0u || !(la > 1e-6) || !(lb > 1e-6)) {
        writeSlot(1u, start, 0.0);
        writeSlot(2u, ring, 0.0);
        sChainCount = 2u;
        return;
    }
    vec3 ua = a / la;
    vec3 ub = b / lb;
    float cosine = clamp(dot(ua, ub), -1.0, 1.0);
    float alpha = acosAccurate(cosine);
    vec3 w = ub - ua * cosine;
    if (len3(w) < 1e-4) {
        w = tieFrameVec(12u) * cos(angle) + tieFrameVec(16u) * sin(angle);
        w -= ua * dot(w, ua);
    }
    w = normalized(w);
    float wanted = ceil(alpha / (kPi / 32.0));
    uint steps = wanted >= 1.0 ? uint(min(wanted, float(kMostSteps))) : 0u;

    float angles[kMostSamples];
    vec2 planar[kMostSamples];
    vec3 lifted[kMostSamples];
    uint kept = 0u;
    uint face = gAux0[s];
    if (len3(w) > 0.5 && alpha > 1e-4 && steps > 1u) {
        for (uint j = 1u; j < steps && face != kNone; ++j) {
            float t = float(j) / float(steps);
            float phi = t * alpha;
            float rho = la + (lb - la) * t;
            vec3 probe = c + (ua * cos(phi) + w * sin(phi)) * rho;
            SurfaceHit hit = walkToNearest(probe, face);
            face = hit.face;
            float near = 0.5 * rho;
            if (!(hit.d2 < near * near))
                continue;
            vec3 up = hit.at + hit.normal * gValue2.z;
            vec2 xy = vec2(dot(ua, up - c), dot(w, up - c));
            float psi = tieAtan2(xy.y, xy.x);
            if (!(psi > 0.0 && psi < alpha))
                continue;
            uint at = kept;
            while (at > 0u && psi < angles[at - 1u]) {
                angles[at] = angles[at - 1u];
                planar[at] = planar[at - 1u];
                lifted[at] = lifted[at - 1u];
                at -= 1u;
            }
            angles[at] = psi;
            planar[at] = xy;
            lifted[at] = up;
            kept += 1u;
        }
    }
    pushConvex(vec2(la, 0.0), start, 0.0);
    for (uint j = 0u; j < kept; ++j)
        pushConvex(planar[j], lifted[j], angles[j]);
    pushConvex(vec2(lb * cos(alpha), lb * sin(alpha)), ring, alpha);
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    sSlotBase = s * kSlots;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    uint k = tieTailStart(1u, b, n);
    uint flags = gAux1[3];
    if ((flags & 1u) == 0u || !tieTied(s, n, k)) {
        writeHead(0u, 0u);
        return;
    }
    vec3 start = loadPoint(b + k);
    vec2 measure = tieMeasure(start, tieFrameVec(0u), tieFrameVec(4u), tieFrameVec(12u),
                              tieFrameVec(16u), (flags & 2u) != 0u);
    float angle = measure.x;
    float outline = outlineAt(angle);
    float share = outline > 0.0 ? min(measure.y / outline, 1.0) : 0.0;
    float bundle = (2.0 - gValue.y) * 0.75 * gValue.x;
    vec3 offset = (tieFrameVec(20u) * cos(angle) + tieFrameVec(24u) * sin(angle)) *
                  (share * bundle);
    vec3 ring = uintBitsToFloat(gFlag2.xyz) + offset;
    if (!finiteFloat(ring.x) || !finiteFloat(ring.y) || !finiteFloat(ring.z)) {
        writeHead(0u, 0u);
        return;
    }
    routeOverScalp(s, start, ring, tieSeeds(3u), angle);
    writeHead(sChainCount, k);
}
