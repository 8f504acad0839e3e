#include "DistanceField.glsl"

// Keeps Interpolate's strands clear of the scalp in its rest pose: walks each blended strand
// from root to tip on the distance field in gAux2 and lifts the points that come closer than
// the clearance, keeping the segment lengths. Walked strands are kept in gOut3; with gFlag2.y
// set, a strand none of whose guides changed (word 5 of its records in gAux1) copies its kept
// points instead of walking again.
// gValue.y clearance, .z deepest push, .w side limit, gFlag.z search radius (bits), gValue2.x
// ease, .y longest step walked over, and Interpolate's limit and falloff.
// One thread per strand; a group's points are walked in windows of 1024 in shared memory, a
// strand not inside one window directly in gOut after the last window.
layout(local_size_x = 64) in;

const uint kWindow = 1024u;
shared float sWindow[3u * kWindow];

// Where the walk reads and writes: the window from sWindowStart, or gOut.
bool sInWindow = false;
uint sWindowStart = 0u;

vec3 walkLoad(uint p) {
    if (!sInWindow)
        return loadOut(p);
    uint w = 3u * (p - sWindowStart);
    return vec3(sWindow[w], sWindow[w + 1u], sWindow[w + 2u]);
}

void walkStore(uint p, vec3 v) {
    if (!sInWindow) {
        storePoint(p, v);
        return;
    }
    uint w = 3u * (p - sWindowStart);
    sWindow[w] = v.x;
    sWindow[w + 1u] = v.y;
    sWindow[w + 2u] = v.z;
}

vec3 loadKept(uint p) {
    return uintBitsToFloat(uvec3(gOut3[3u * p], gOut3[3u * p + 1u], gOut3[3u * p + 2u]));
}

// What the walk of one strand knows: the height it keeps, and the field's answer at the last
// point that asked and was not pushed.
struct March {
    FieldTables tables;
    float target;
    bool queried;
    vec3 anchor;
    Probe known;
};

// Whether the last answer proves p still clear: how far the skin can have come since the
// anchor asked, with a small allowance.
bool provenClear(in March m, vec3 p) {
    if (!m.queried)
        return false;
    precise float d = apartExact(p, m.anchor) * 1.00010001659393311 + gValue.y * 0.00100000004749745;
    return m.known.heightLow - 2.0 * d >= m.target ||
           m.known.distanceLow - d > uintBitsToFloat(gFlag.z);
}

// Pushes p (wanted away from the placed point before it) out of the skin, up to four times,
// kept at its distance between the pushes; true when it was lifted.
bool lift(inout March m, inout vec3 p, vec3 placed, float wanted) {
    if (provenClear(m, p))
        return false;
    m.anchor = p;
    m.queried = true;
    m.known = Probe(-infinity(), 0.0);
    Probe retry = Probe(-infinity(), 0.0);
    for (uint k = 0u; k < 4u; ++k) {
        if (k > 0u)
            p = keepLength(placed, p, wanted);
        Probe probe = k == 0u ? m.known : retry;
        vec3 delta;
        uint moved = clearancePush(m.tables, p, m.target, gValue.z, uintBitsToFloat(gFlag.z),
                                   probe, delta);
        if (k == 0u)
            m.known = probe;
        else
            retry = probe;
        if (moved == 0u)
            return k > 0u;
        precise vec3 pushed = p + delta;
        p = pushed;
        m.queried = false;
    }
    return true;
}

// The lift carried from the placed point onto the point that came at `came`: its part along
// the segment kept, the rest faded over the ease length.
vec3 carried(vec3 came, vec3 cameBefore, vec3 placed, float wanted) {
    precise vec3 way = came - cameBefore;
    precise vec3 offset = placed - cameBefore;
    float ways = exactDot(way, way);
    vec3 along = vec3(0.0);
    if (ways > 0.0) {
        precise vec3 a = way * divExact(exactDot(offset, way), ways);
        along = a;
    }
    precise float ease = divExact(gValue2.x, gValue2.x + wanted);
    precise vec3 moved = (came + along) + (offset - along) * ease;
    return keepLength(placed, moved, wanted);
}

void walk(uint b, uint n, float target) {
    March m;
    m.tables = fieldTables();
    m.target = target;
    m.queried = false;
    m.anchor = vec3(0.0);
    m.known = Probe(-infinity(), 0.0);
    uint stride = n > 17u ? (n + 14u) / 16u : 1u;
    uint last = 0u;
    vec3 placed = walkLoad(b);
    vec3 cameBefore = placed;
    bool touched = false;
    bool lastLifted = false;
    bool refining = false;
    uint j = min(n - 1u, stride);
    uint goal = j;
    // At most two tries per point: a coarse one, then one point by point.
    for (uint tries = 0u; tries < 2u * n; ++tries) {
        vec3 came = walkLoad(b + j);
        float wanted = apartExact(came, cameBefore);
        bool longStep = j > last + 1u && wanted > gValue2.y;
        if (!refining && lastLifted && longStep) {
            refining = true;
            j = last + 1u;
            continue;
        }
        bool touchedBefore = touched;
        vec3 p = touched ? carried(came, cameBefore, placed, wanted) : came;
        bool lifted = lift(m, p, placed, wanted);
        touched = touched || lifted;
        if (refining) {
            walkStore(b + j, p);
        } else if (lifted && longStep) {
            touched = touchedBefore;
            refining = true;
            j = last + 1u;
            continue;
        } else if (touched) {
            precise vec3 d = placed - cameBefore;
            precise vec3 e = p - came;
            float span = float(j - last);
            for (uint k = last + 1u; k < j; ++k) {
                precise vec3 shifted = walkLoad(b + k) + (d + (e - d) * (float(k - last) / span));
                walkStore(b + k, shifted);
            }
            walkStore(b + j, p);
        }
        placed = p;
        cameBefore = came;
        last = j;
        lastLifted = lifted;
        if (refining && j < goal) {
            ++j;
            continue;
        }
        if (j == n - 1u)
            break;
        refining = false;
        j = min(n - 1u, j + stride);
        goal = j;
    }
}

// Walks strand s, or copies its kept walk; the walked points are kept in gOut3.
void walkOrCopy(uint b, uint n, float target, bool kept) {
    if (kept) {
        for (uint k = 0u; k < n; ++k)
            walkStore(b + k, loadKept(b + k));
        return;
    }
    walk(b, n, target);
    for (uint k = 0u; k < n; ++k)
        storePoint3(b + k, walkLoad(b + k));
}

bool keptWalk(uvec3 header) {
    if (gFlag2.y == 0u)
        return false;
    uint used = min(header.y, 16u);
    for (uint e = 0u; e < used; ++e) {
        uint g = gAux.x == 1u ? gAux0[header.x + e] & 0xFFFFu : gAux0[header.x + 2u * e];
        if (gAux1[8u * g + 5u] != 0u)
            return false;
    }
    return true;
}

void main() {
    sRelaxedCrease = true;
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    uint firstStrand = s / 64u * 64u;
    uint endStrand = min(firstStrand + 64u, gStrandCount);
    uint groupFirst = firstStrand < endStrand ? strandBegin(firstStrand) : 0u;
    uint groupEnd = firstStrand < endStrand ? strandBegin(endStrand) : 0u;

    bool walks = false;
    bool kept = false;
    float target = 0.0;
    uint b = 0u;
    uint n = 0u;
    if (s < gStrandCount) {
        float nearest2;
        uvec3 header = bindHeader(s, nearest2);
        b = strandBegin(s);
        n = strandCountOf(s);
        if (header.y > 0u) {
            float influence = interpolateInfluence(nearest2);
            walks = !(influence <= 0.0) && n >= 2u && hasLength(strandData(s).xyz);
            precise float height = gValue.y * influence;
            target = height;
            kept = walks && keptWalk(header);
        }
    }

    // One pass per window of the group's points, then one for the strands no window holds
    // whole; every thread takes part in every pass's barriers.
    uint windows = (groupEnd - groupFirst + kWindow - 1u) / kWindow;
    bool walked = false;
    for (uint pass = 0u; pass <= windows; ++pass) {
        bool direct = pass == windows;
        uint start = groupFirst + pass * kWindow;
        uint end = min(start + kWindow, groupEnd);
        barrier();
        if (!direct)
            for (uint p = start + gl_LocalInvocationIndex; p < end; p += 64u) {
                vec3 v = loadOut(p);
                sWindow[3u * (p - start)] = v.x;
                sWindow[3u * (p - start) + 1u] = v.y;
                sWindow[3u * (p - start) + 2u] = v.z;
            }
        else
            memoryBarrierBuffer();
        barrier();
        if (walks && !walked && (direct || (b >= start && b + n <= end))) {
            sInWindow = !direct;
            sWindowStart = start;
            walkOrCopy(b, n, target, kept);
            walked = true;
        }
        barrier();
        if (!direct)
            for (uint p = start + gl_LocalInvocationIndex; p < end; p += 64u)
                storePoint(p, vec3(sWindow[3u * (p - start)], sWindow[3u * (p - start) + 1u],
                                   sWindow[3u * (p - start) + 2u]));
        memoryBarrierBuffer();
    }
}
