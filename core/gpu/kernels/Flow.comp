#include "DistanceField.glsl"

// Lays each strand over the scalp along the flow, segment by segment from the root: each step
// heads where the flow points (blended from the step before), keeps its segment's length and
// rises by the lift, which falls toward the tip by the bend. With the scalp's field table in
// gAux2 every step is snapped to the surface near the face it came from.
// gAux0 per strand: root face, (u, v), 0, root normal, 0, flow at the root, 0. gAux1: records
// of four floats, gFlag.y per vertex, then two per arrow (gFlag.z), then two per sink (gFlag2.x).
// gValue.x lift in degrees (field slot 0), .y bend, .z roll randomness in radians; gFlag.x the
// flow exists, gFlag2.y the field table is bound. One thread per strand.
layout(local_size_x = 64) in;

const uint kPinsKept = 6u;

vec4 flowField4(uint k) {
    return uintBitsToFloat(uvec4(gAux1[4u * k], gAux1[4u * k + 1u], gAux1[4u * k + 2u],
                                 gAux1[4u * k + 3u]));
}

uint flowPinAt(uint p) { return gFlag.y + 2u * p; }
uint flowSinkAt(uint k) { return gFlag.y + 2u * gFlag.z + 2u * k; }

vec3 rootWords(uint s, uint first) {
    uint w = 12u * s + first;
    return uintBitsToFloat(uvec3(gAux0[w], gAux0[w + 1u], gAux0[w + 2u]));
}

// The six nearest arrows' directions across the normal, each weighted by its squared distance
// against the nearest one's.
vec3 flowPinsAt(vec3 position, vec3 normal) {
    float distances[kPinsKept];
    uint pins[kPinsKept];
    uint found = 0u;
    for (uint p = 0u; p < gFlag.z; ++p) {
        precise vec3 d = flowField4(flowPinAt(p)).xyz - position;
        float d2 = exactDot(d, d);
        uint at = found;
        for (uint j = 0u; j < found; ++j) {
            if (d2 < distances[j]) {
                at = j;
                break;
            }
        }
        if (at >= kPinsKept)
            continue;
        for (uint j = min(found, kPinsKept - 1u); j > at; --j) {
            distances[j] = distances[j - 1u];
            pins[j] = pins[j - 1u];
        }
        distances[at] = d2;
        pins[at] = p;
        found = min(found + 1u, kPinsKept);
    }
    if (found == 0u)
        return vec3(0.0);
    vec3 m = normalized(normal);
    float nearest = max(1e-12, distances[0]);
    vec3 sum = vec3(0.0);
    for (uint j = 0u; j < found; ++j) {
        vec3 d = flowField4(flowPinAt(pins[j]) + 1u).xyz;
        vec3 across = d - m * dot(m, d);
        float l = len3(across);
        if (l < 1e-6)
            continue;
        float w = nearest / (0.25 * nearest + distances[j]);
        sum += (across / l) * (w * w);
    }
    float l = len3(sum);
    return l > 1e-12 ? sum / l : vec3(0.0);
}

// The arrows' direction turned toward the sinks that reach the position: within the sinks'
// full reach the arrows have no say.
vec3 flowAt(vec3 position, vec3 normal) {
    vec3 dir = flowPinsAt(position, normal);
    if (gFlag2.x == 0u)
        return dir;
    vec3 m = normalized(normal);
    vec3 turned = vec3(0.0);
    float total = 0.0;
    for (uint k = 0u; k < gFlag2.x; ++k) {
        vec4 centre = flowField4(flowSinkAt(k));
        float angle = flowField4(flowSinkAt(k) + 1u).w;
        vec3 r = position - centre.xyz;
        r -= m * dot(m, r);
        float d = len3(r);
        float radius = centre.w;
        if (d >= radius || d < radius * 1e-6)
            continue;
        vec3 away = r / d;
        float t = d / radius;
        float fade = t < 0.35 ? 1.0 : 1.0 - (t - 0.35) / 0.65;
        float w = fade * fade * (3.0 - 2.0 * fade);
        if (w <= 0.0)
            continue;
        turned += (away * cos(angle) + cross(m, away) * sin(angle)) * w;
        total += w;
    }
    if (total <= 0.0)
        return dir;
    vec3 blended = turned * (total > 1.0 ? 1.0 / total : 1.0) + dir * (1.0 - min(total, 1.0));
    float l = len3(blended);
    return l > 1e-12 ? blended / l : dir;
}

vec3 flowPosition(uint face, vec2 uv) {
    uint r = triangleRecord(face);
    return cornersBlended(vertexAt(tableWord(r + 5u)), vertexAt(tableWord(r + 6u)),
                          vertexAt(tableWord(r + 7u)), uv);
}

// The flow at a surface location: the blend of its corners' resolved directions, or the
// arrows and sinks at its position where the corners disagree or none were resolved.
vec3 flowAtRoot(uint face, vec2 uv, vec3 normal) {
    if (gFlag.y > 0u) {
        uint r = triangleRecord(face);
        vec3 v = flowField4(tableWord(r + 5u)).xyz * (1.0 - uv.x - uv.y) +
                 flowField4(tableWord(r + 6u)).xyz * uv.x + flowField4(tableWord(r + 7u)).xyz * uv.y;
        vec3 m = normalized(normal);
        v -= m * dot(m, v);
        float l = len3(v);
        if (l >= 0.5)
            return v / l;
    }
    return flowAt(flowPosition(face, uv), normal);
}

// The unit heading at a point of normal `normal`: the flow there, else the strand's own segment
// laid onto the surface (zero when it stands along either normal); turned about the normal by
// the strand's spin.
vec3 flowHeading(vec3 field, vec3 rootNormal, vec3 normal, vec3 own, float spin) {
    vec3 d = field;
    if (len3(field) < 1e-6) {
        float limit = 0.001 * len3(own);
        if (len3(own - rootNormal * dot(rootNormal, own)) <= limit)
            return vec3(0.0);
        d = own - normal * dot(normal, own);
        if (len3(d) <= limit)
            return vec3(0.0);
    }
    d = normalized(d);
    if (spin != 0.0)
        d = normalized(d * cos(spin) + cross(normal, d) * sin(spin));
    return d;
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
    uint face = gAux0[12u * s];
    vec2 uv = uintBitsToFloat(uvec2(gAux0[12u * s + 1u], gAux0[12u * s + 2u]));
    bool onScalp = face != kNone && gFlag2.y != 0u;
    bool flows = gFlag.x != 0u;
    vec3 first = loadPoint(b);
    vec3 rootNormal = onScalp ? rootWords(s, 4u) : normalized(loadPoint(b + 1u) - first);
    float spin = gValue.z > 0.0 ? gValue.z * strandData(s).x : 0.0;
    float lift = fieldAt(0u, gValue.x, s, 0u) * 0.017453292;
    float smoothing = max(1e-6, 0.1 * strandLength(b, n));

    vec3 field = vec3(0.0);
    if (onScalp)
        field = rootWords(s, 8u);
    else if (flows)
        field = flowAt(first, rootNormal);
    vec3 dir = flowHeading(field, rootNormal, rootNormal, loadPoint(b + n - 1u) - first, spin);
    if (len3(dir) < 0.5)
        dir = anyPerpendicular(rootNormal);

    vec3 skin = first;
    vec3 normal = rootNormal;
    float height = 0.0;
    uint segs = max(n - 1u, 2u);
    vec3 before = first;
    for (uint i = 1u; i < n; ++i) {
        vec3 here = loadPoint(b + i);
        vec3 own = here - before;
        before = here;
        float len = len3(own);
        float a = lift * (1.0 - gValue.y * paramAt(i - 1u, segs));
        field = vec3(0.0);
        if (flows)
            field = onScalp ? flowAtRoot(face, uv, normal) : flowAt(skin, normal);
        vec3 want = flowHeading(field, rootNormal, normal, own, spin);
        if (len3(want) < 0.5)
            want = dir;
        vec3 turned = dir + (want - dir) * (1.0 - exp(-len / smoothing));
        turned -= normal * dot(normal, turned);
        float turnedLength = len3(turned);
        dir = turnedLength > 1e-6 ? turned / turnedLength : want;
        vec3 next = skin + dir * (len * cos(a));
        height += len * sin(a);
        if (onScalp) {
            SurfaceHit hit = walkToNearest(next, face);
            float reach = 2.0 * len + 1e-6;
            if (hit.d2 < reach * reach) {
                vec3 back = next - hit.at;
                float apart = len3(back);
                // Mostly along the walk, as past the scalp's edge: the step goes on in the air.
                bool pastEdge = apart > 0.001 * len && abs(dot(dir, back)) > 0.5 * apart;
                if (!pastEdge) {
                    next = hit.at;
                    normal = hit.normal;
                    face = hit.face;
                    uv = hit.uv;
                    vec3 across = dir - normal * dot(normal, dir);
                    float acrossLength = len3(across);
                    dir = acrossLength > 1e-6 ? across / acrossLength : want;
                }
            }
        }
        storePoint(b + i, next + normal * height);
        skin = next;
    }
}
