#include "DistanceField.glsl"

// Lays each tied strand past its tail start along its route (gAux0, from TieRoute), through its
// place in the ring on a curve and into the twisting, widening tail, every segment keeping its
// input length; the path is made point by point as the laying walks it, pushed off the scalp
// (gAux2) with flag 16. With flag 2 the tail channel goes to gOut2: 0 before the ring, 1 past
// it, a smooth step over the radius either side.
// gAux1 the frame; gOut3 the incoming tail values (flag 1); gValue radius, tightness, spread
// (radians), side limit; gValue2 ease, twist, lift, band; gFlag.z the search radius (bits),
// gFlag2.xyz the tie's centre. One thread per strand.
layout(local_size_x = 64) in;

const uint kSlots = 34u;
const uint kMostPathPoints = 4096u;
const uint kMostExitSteps = 8192u;

// ---- what the strand being laid shares with the path ----

vec3 sCentre;
vec3 sAxis;
vec3 sRing;
vec3 sOffset; // the ring point from the tie's centre
float sBundle;
float sSpreadFactor;
uint sRouteSlot; // slot of the route's first point
uint sOwnFirst;  // the strand's point at its tail start

float tieRadius() { return gValue.x; }
float tieTwist() { return gValue2.y; }
bool writesTail() { return (gFlag.x & 2u) != 0u; }

float tailIn(uint p) { return (gFlag.x & 1u) != 0u ? uintBitsToFloat(gOut3[p]) : 0.0; }
void tailOut(uint p, float v) { gOut2[p] = floatBitsToUint(v); }

vec3 routeAt(uint i) {
    uint w = 4u * (sRouteSlot + i);
    return uintBitsToFloat(uvec3(gAux0[w], gAux0[w + 1u], gAux0[w + 2u]));
}

// The tail at parameter g past the ring: the ring point's offset widened by the spread and
// turned by the twist about the axis.
vec3 tailPoint(float g) {
    vec3 o = sOffset;
    if (sBundle > 0.0)
        o = o * (1.0 + g * sSpreadFactor / sBundle);
    if (tieTwist() != 0.0)
        o = twistAbout(sAxis, o, tieTwist() * 2.0 * kPi * g);
    return sCentre + sAxis * g + o;
}

// The tail's parameter where a chord walk from the ring point in half steps first reaches the
// radius, with the point there.
float exitParameter(float step, out vec3 exitPoint) {
    exitPoint = sRing;
    float radius = tieRadius();
    if (!(radius > 0.0))
        return 0.0;
    float g = 0.0;
    float sum = 0.0;
    vec3 previous = sRing;
    for (uint i = 0u; i < kMostExitSteps; ++i) {
        float next = g + step * 0.5;
        vec3 point = tailPoint(next);
        float d = len3(point - previous);
        if (d > 0.0 && sum < radius && sum + d >= radius) {
            float exitG = g + (radius - sum) / d * step * 0.5;
            exitPoint = tailPoint(exitG);
            return exitG;
        }
        sum += d;
        g = next;
        previous = point;
    }
    exitPoint = previous;
    return g;
}

// A whole count of steps from a float: at least 1, at most 4096, 1 for NaN.
uint stepsOf(float x) { return x >= 1.0 ? uint(min(x, 4096.0)) : 1u; }

// ---- points at arc lengths along the route or the strand's own points ----

struct Walk {
    uint j;       // the segment from point j - 1 to point j
    float before; // arc length at point j - 1
    float at;     // arc length at point j
};

vec3 polyPoint(bool route, uint i) { return route ? routeAt(i) : loadPoint(sOwnFirst + i); }

Walk walkStart(bool route) {
    Walk w;
    w.j = 1u;
    w.before = 0.0;
    w.at = len3(polyPoint(route, 1u) - polyPoint(route, 0u));
    return w;
}

// The point at arc length s (not below the last call's), continued along the last segment past
// the end.
vec3 pointAtLength(inout Walk w, bool route, uint count, float s) {
    while (w.j + 1u < count && w.at <= s) {
        w.j += 1u;
        w.before = w.at;
        w.at += len3(polyPoint(route, w.j) - polyPoint(route, w.j - 1u));
    }
    float span = w.at - w.before;
    float t = span > 0.0 ? (s - w.before) / span : 0.0;
    vec3 a = polyPoint(route, w.j - 1u);
    return a + (polyPoint(route, w.j) - a) * t;
}

// ---- the path, made one point at a time ----

uint sPhase = 0u; // 0 route, 1 curve through the ring, 2 tail, 3 done
uint sIndex = 0u; // points made in the phase
uint sMade = 0u;  // path points made
float sRawLength = 0.0;
vec3 sLastRaw;
float sStep;
float sRemaining;
uint sRouteCount;
uint sOwnCount;
float sRouteEnd;
uint sRouteSteps;
Walk sRouteWalk;
Walk sOwnWalk;
float sTailG;
vec3 sExit;
vec3 sBend; // the last route point, where the curve starts
vec3 sControl;
uint sPassage;
uint sRingIndex;
bool sPushes;
FieldTables sTables;
float sPathLength = 0.0; // along the pushed path to the last point made
vec3 sLastPushed;
float sRingLength = 0.0; // along the pushed path to the middle of the curve
bool sRingKnown = false;

vec3 routePointMade() {
    sIndex += 1u;
    float sigma = float(sIndex) * sRouteEnd / float(sRouteSteps);
    vec3 point = pointAtLength(sRouteWalk, true, sRouteCount, sigma);
    float ease = gValue2.x;
    if (ease > 0.0 && sigma < ease) {
        float t = sigma / ease;
        float e = t * t * (3.0 - 2.0 * t);
        vec3 own = pointAtLength(sOwnWalk, false, sOwnCount, sigma);
        point = point + (own - point) * (1.0 - e);
    }
    if (sIndex == sRouteSteps) {
        sBend = point;
        float d0 = len3(sRing - point);
        float d1 = len3(sExit - sRing);
        uint halfSteps = stepsOf(ceil((d0 + d1) * 0.5 / sStep));
        sPassage = 2u * halfSteps;
        sRingIndex = sRouteSteps + halfSteps;
        sControl = sRing * 2.0 - (point + sExit) * 0.5;
        sPhase = 1u;
        sIndex = 0u;
    }
    return point;
}

vec3 curvePointMade() {
    sIndex += 1u;
    float t = float(sIndex) / float(sPassage);
    vec3 point =
        sBend * ((1.0 - t) * (1.0 - t)) + sControl * (2.0 * t * (1.0 - t)) + sExit * (t * t);
    if (sIndex == sPassage)
        sPhase = 2u;
    return point;
}

// The next path point as made, before any push; false when the path is complete.
bool nextRaw(out vec3 point) {
    point = vec3(0.0);
    if (sPhase == 0u) {
        point = routePointMade();
        return true;
    }
    if (sPhase == 1u) {
        point = curvePointMade();
        return true;
    }
    if (sPhase == 2u && sRawLength < sStep + sRemaining && sMade < kMostPathPoints) {
        sTailG += sStep * 0.5;
        point = tailPoint(sTailG);
        return true;
    }
    sPhase = 3u;
    return false;
}

// The next path point, pushed off the scalp, with the path's pushed length up to it.
bool nextPathPoint(out vec3 pushed) {
    vec3 raw;
    pushed = vec3(0.0);
    if (!nextRaw(raw))
        return false;
    sRawLength += len3(raw - sLastRaw);
    sLastRaw = raw;
    pushed = raw;
    if (sPushes) {
        Probe probe = Probe(-infinity(), 0.0);
        vec3 delta;
        if (clearancePush(sTables, raw, gValue2.z, gValue2.w, uintBitsToFloat(gFlag.z), probe,
                          delta) == 1u)
            pushed = raw + delta;
    }
    sPathLength += len3(pushed - sLastPushed);
    sLastPushed = pushed;
    if (sMade == sRingIndex) {
        sRingLength = sPathLength;
        sRingKnown = true;
    }
    sMade += 1u;
    return true;
}

// ---- laying ----

// The larger root mu of |from + d mu - previous| = l on a segment of squared length a, in the
// form that does not cancel.
float segmentRoot(vec3 from, vec3 d, float a, vec3 previous, float l) {
    vec3 rel = from - previous;
    float b = 2.0 * dot(rel, d);
    float c = dot(rel, rel) - l * l;
    float root = sqrt(max(b * b - 4.0 * a * c, 0.0));
    return b > 0.0 ? (2.0 * c) / (-b - root) : (root - b) / (2.0 * a);
}

void passTail(uint from, uint to) {
    for (uint p = from; p < to; ++p)
        tailOut(p, tailIn(p));
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    copyStrand(b, n);
    uint head = 4u * s * kSlots;
    uint count = gAux0[head];
    uint k = gAux0[head + 1u];
    bool tail = writesTail();
    if (count < 2u) {
        if (tail)
            passTail(b, b + n);
        return;
    }
    float m = (gFlag.x & 4u) != 0u ? clamp01(tieAffect(s)) : 1.0;
    if (tail)
        for (uint p = b; p <= b + k; ++p)
            tailOut(p, mix1(tailIn(p), 0.0, m));

    sOwnFirst = b + k;
    sOwnCount = n - k;
    float remaining = strandLength(sOwnFirst, sOwnCount);
    sRouteSlot = s * kSlots + 1u;
    sRouteCount = count;
    float routeLength = 0.0;
    for (uint j = 1u; j < count; ++j)
        routeLength += len3(routeAt(j) - routeAt(j - 1u));
    float radius = tieRadius();
    float step = remaining / float(n - 1u - k) / 3.0;
    if (radius > 0.0)
        step = min(step, radius / 3.0);
    if (tieTwist() != 0.0)
        step = min(step, 1.0 / (24.0 * abs(tieTwist())));
    step = max(step, (max(remaining, routeLength) + 2.0 * radius) / 2048.0);
    if (!(remaining > 0.0) || !finiteFloat(remaining) || !(step > 0.0) || !finiteFloat(step)) {
        if (tail)
            passTail(b + k + 1u, b + n);
        return;
    }

    sCentre = uintBitsToFloat(gFlag2.xyz);
    sAxis = tieFrameVec(8u);
    sRing = routeAt(count - 1u);
    sOffset = sRing - sCentre;
    sBundle = (2.0 - gValue.y) * 0.75 * radius;
    sSpreadFactor = tan(gValue.z);
    sStep = step;
    sRemaining = remaining;
    sRouteEnd = routeLength - min(routeLength * 0.5, radius);
    sRouteSteps = stepsOf(ceil(sRouteEnd / step));
    sRouteWalk = walkStart(true);
    sOwnWalk = walkStart(false);
    sTailG = exitParameter(step, sExit);
    sPushes = (gFlag.x & 16u) != 0u;
    sTableBase = 0u;
    sRelaxedCrease = false;
    if (sPushes)
        sTables = fieldTables();
    // The path's first point is the strand's start, never pushed.
    vec3 start = routeAt(0u);
    sLastRaw = start;
    sLastPushed = start;
    sMade = 1u;
    sRingIndex = 0xFFFFFFFFu;

    // The segment of the path the laying stands on, the arc lengths at its ends, and how far
    // along it the last point was placed.
    vec3 from = start;
    vec3 to;
    nextPathPoint(to);
    float arcFrom = 0.0;
    float arcTo = sPathLength;
    float placed = 0.0;
    vec3 previous = start;
    vec3 before = start;
    for (uint i = k + 1u; i < n; ++i) {
        vec3 here = loadPoint(b + i);
        float l = len3(here - before);
        before = here;
        bool found = false;
        vec3 point;
        for (;;) {
            vec3 d = to - from;
            float a = dot(d, d);
            if (!(len3(to - previous) < l) && a > 0.0) {
                float mu = max(min(segmentRoot(from, d, a, previous, l), 1.0), placed);
                point = from + d * mu;
                placed = mu;
                found = true;
                break;
            }
            vec3 next;
            if (!nextPathPoint(next))
                break;
            from = to;
            to = next;
            arcFrom = arcTo;
            arcTo = sPathLength;
            placed = 0.0;
        }
        if (!found) {
            // Past the path's end: straight on along its last direction.
            vec3 direction = to - from;
            float dl = len3(direction);
            direction = dl > 0.0 ? direction / dl : sAxis;
            vec3 rel = to - previous;
            float bq = 2.0 * dot(rel, direction);
            float cq = dot(rel, rel) - l * l;
            float eta = max(0.0, (sqrt(max(bq * bq - 4.0 * cq, 0.0)) - bq) / 2.0);
            point = to + direction * eta;
            from = to;
            to = point;
            arcFrom = arcTo;
            arcTo += eta;
            placed = 1.0;
        }
        vec3 way = point - previous;
        float wayLength = len3(way);
        vec3 laid = wayLength > 0.0 ? previous + way * (l / wayLength) : point;
        storePoint(b + i, m < 1.0 ? here + (laid - here) * m : laid);
        previous = laid;
        if (tail)
            tailOut(b + i, arcFrom + (arcTo - arcFrom) * placed);
    }
    if (!tail)
        return;

    vec3 unused;
    while (!sRingKnown && nextPathPoint(unused)) {
    }
    for (uint p = b + k + 1u; p < b + n; ++p) {
        float arc = uintBitsToFloat(gOut2[p]);
        float v = radius > 0.0 ? smoothstepStd(sRingLength - radius, sRingLength + radius, arc)
                               : (arc >= sRingLength ? 1.0 : 0.0);
        tailOut(p, m < 1.0 ? mix1(tailIn(p), v, m) : v);
    }
}
