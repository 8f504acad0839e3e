// Pulls the points of each strand toward, around or away from the curve of its clump centre
// in the node's centres table (gAux1); one thread per strand.
layout(local_size_x = 64) in;

vec3 tableAt(uint w) {
    return vec3(uintBitsToFloat(gAux1[w]), uintBitsToFloat(gAux1[w + 1u]),
                uintBitsToFloat(gAux1[w + 2u]));
}

vec3 curveAt(uint c, uint k) { return tableAt(3u * (32u * c + k)); }

struct Frame {
    vec3 t;
    vec3 n;
    vec3 b;
};

Frame frameOf(uint c, uint k) {
    uint w = gAux.y + 9u * (32u * c + k);
    Frame f;
    f.t = tableAt(w);
    f.n = tableAt(w + 3u);
    f.b = tableAt(w + 6u);
    return f;
}

// The frame at fraction f of the centre's segment k: the two end frames blended.
Frame frameBetween(uint c, uint k, float f) {
    if (f <= 0.0)
        return frameOf(c, k);
    if (f >= 1.0)
        return frameOf(c, k + 1u);
    Frame a = frameOf(c, k);
    Frame b = frameOf(c, k + 1u);
    Frame r;
    vec3 t = normalized(a.t * (1.0 - f) + b.t * f);
    r.t = dot(t, t) > 0.0 ? t : a.t;
    vec3 n = a.n * (1.0 - f) + b.n * f;
    n = n - r.t * dot(n, r.t);
    r.n = dot(n, n) <= 1e-12 ? anyPerpendicular(r.t) : normalized(n);
    r.b = cross(r.t, r.n);
    return r;
}

vec4 rootRecord(uint s) {
    uint w = 4u * (gTable.y + s);
    return uintBitsToFloat(uvec4(gStrandData[w], gStrandData[w + 1u], gStrandData[w + 2u],
                                 gStrandData[w + 3u]));
}

// What the repelled points of one strand share.
struct Repel {
    uint c;
    float lc;
    float radius;
    vec3 rootOffset;
    float angle;
    vec3 skin;
};

// p at arc length arc and parameter t pushed by amount m out of the repel radius around the
// centre curve; unchanged when it lies outside.
vec3 repelled(Repel rp, vec3 p, float arc, float t, float m) {
    float along = rp.lc > 0.0 ? min(arc / rp.lc, 1.0) : 0.0;
    float x = along * 31.0;
    uint seg = min(uint(floor(x)), 30u);
    vec3 cs = curveAt(rp.c, seg);
    vec3 centre = cs + (curveAt(rp.c, seg + 1u) - cs) * (x - float(seg));
    uint k = uint(floor(along * 31.0 + 0.5));
    vec3 tangent =
        normalized(curveAt(rp.c, min(k + 1u, 31u)) - curveAt(rp.c, k > 0u ? k - 1u : 0u));
    vec3 d = p - centre;
    vec3 across = d - tangent * dot(d, tangent);
    float beyond = max(arc - rp.lc, 0.0);
    float r = sqrt(dot(across, across) + beyond * beyond);
    if (!(r < rp.radius))
        return p;
    float near = 0.01 * rp.radius;
    vec3 side = anyPerpendicular(tangent);
    vec3 spread = (side * cos(rp.angle) + cross(tangent, side) * sin(rp.angle)) * near;
    vec3 fromRoot =
        normalized(spread + rp.rootOffset - tangent * dot(rp.rootOffset, tangent));
    vec3 dir = normalized(across + fromRoot * near);
    // A push into the scalp is taken out; one away from it only toward the tip.
    float up = dot(dir, rp.skin);
    float lift = up < 0.0 ? up : up * (1.0 - t);
    float q = r / rp.radius;
    return p + (dir - rp.skin * lift) * ((1.0 - q) * (1.0 - q) * (1.0 + q) * m * rp.radius);
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    uint c = gAux0[s];
    // All bits set means no centre; any index past the table is treated alike.
    if (n < 2u || c >= gFlag.w) {
        copyStrand(b, n);
        return;
    }
    uint vw = gAux.z + 4u * c;
    vec4 variation =
        uintBitsToFloat(uvec4(gAux1[vw], gAux1[vw + 1u], gAux1[vw + 2u], gAux1[vw + 3u]));
    float escape = gValue2.x > 0.0 ? 1.0 - gValue2.x * variation.x : 1.0;
    bool perPoint = fieldPerPoint(0u);
    float strength0 = fieldAt(0u, gValue.x, s, 0u) * escape;
    vec4 record = strandData(s);
    float angle = kTwoPi * record.y;
    float radius = gValue2.y > 0.0 ? gValue.w * (1.0 + gValue2.y * (2.0 * variation.y - 1.0))
                                   : gValue.w;
    float offsetRadius = radius * record.z;
    float lockCos = offsetRadius * cos(angle);
    float lockSin = offsetRadius * sin(angle);
    float volumize = fieldAt(1u, gValue.y, s, 0u);
    bool flattens = gValue.z > 0.0;
    bool framed = flattens || gValue.w > 0.0;

    vec3 flatten = vec3(0.0);
    if (flattens) {
        Frame f0 = frameOf(c, 0u);
        if (gFlag.z == 1u) {
            float phi = kTwoPi * variation.z;
            flatten = f0.n * cos(phi) + f0.b * sin(phi);
        } else if (gFlag.z == 2u) {
            flatten = cross(f0.t, uintBitsToFloat(gFlag2.xyz));
        } else {
            vec3 normal = tableAt(384u * gFlag.w + 4u * c);
            flatten = normal != vec3(0.0) ? normal : f0.n;
        }
    }

    Repel rp;
    rp.c = c;
    rp.radius = uintBitsToFloat(gFlag.x);
    bool repels = false;
    if (rp.radius > 0.0) {
        for (uint i = 1u; i < n && !repels; ++i) {
            float si = perPoint ? fieldAt(0u, gValue.x, s, b + i) * escape : strength0;
            repels = si * rampAlong(i, n) < 0.0;
        }
    }
    rp.skin = vec3(0.0);
    if (repels) {
        vec4 onScalp = rootRecord(s);
        rp.skin = onScalp.w != 0.0 ? onScalp.xyz : vec3(0.0);
    }

    float a[32];
    a[0] = 0.0;
    for (uint k = 1u; k < 32u; ++k)
        a[k] = a[k - 1u] + len3(curveAt(c, k) - curveAt(c, k - 1u));
    rp.lc = a[31];
    vec3 root = loadPoint(b);
    rp.rootOffset = root - curveAt(c, 0u);
    rp.angle = angle;
    vec3 endTangent = normalized(curveAt(c, 31u) - curveAt(c, 30u));

    storePoint(b, root);
    vec3 last = root;
    vec3 previous = root;
    float arc = 0.0;
    uint k = 0u;
    for (uint i = 1u; i < n; ++i) {
        vec3 p = loadPoint(b + i);
        float segLen = len3(p - last);
        arc += segLen;
        float si = perPoint ? fieldAt(0u, gValue.x, s, b + i) * escape : strength0;
        float raw = si * rampAlong(i, n);
        vec3 moved;
        if (raw < 0.0 && rp.radius > 0.0) {
            moved = repelled(rp, p, arc, paramAt(i, n), min(-raw, 1.0));
        } else {
            float w = clamp(raw, 0.0, 1.0);
            while (k + 2u < 32u && a[k + 1u] < arc)
                ++k;
            float span = a[k + 1u] - a[k];
            float f = span > 0.0 ? clamp((arc - a[k]) / span, 0.0, 1.0) : 0.0;
            vec3 ck = curveAt(c, k);
            vec3 ck1 = curveAt(c, k + 1u);
            vec3 at = ck + (ck1 - ck) * f;
            if (gFlag.y != 0u && arc > rp.lc)
                at += endTangent * (arc - rp.lc);
            Frame fr;
            if (framed)
                fr = frameBetween(c, k, f);
            vec3 target = at;
            if (gValue.w > 0.0)
                target += fr.n * lockCos + fr.b * lockSin;
            moved = p + (target - p) * w;
            if (flattens) {
                vec3 d = flatten - fr.t * dot(flatten, fr.t);
                d = len3(d) <= 1e-6 ? fr.n : normalized(d);
                moved -= d * (dot(moved - at, d) * gValue.z * w);
            }
            if (volumize != 0.0) {
                float u = volumize * rampAlong2(i, n);
                if (u != 0.0) {
                    vec3 tangent = normalized(ck1 - ck);
                    vec3 o = moved - at;
                    moved += (o - tangent * dot(o, tangent)) * u;
                }
            }
        }
        // A repelling strand keeps every segment's length.
        if (repels) {
            vec3 step = moved - previous;
            float l = len3(step);
            if (l != segLen)
                moved = l > 1e-12 ? previous + step * (segLen / l) : previous + (p - last);
        }
        storePoint(b + i, moved);
        previous = moved;
        last = p;
    }
}
