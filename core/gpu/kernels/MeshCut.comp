// Cuts each strand at its first crossing of the mesh, less the offset (gValue.x), spreading its
// points evenly over the kept length; a strand rooted on the side not kept (gFlag.x set: the
// inside is kept) collapses to its root. gFlag.y: a mesh is present, as the flattened tree in
// gAux0 (words 0-6: node count, first words of the nodes, boxes, triangle order, positions,
// normals, triangles; a leaf is (first order entry, count), an inner node (first child, 0),
// the second child after the first). One thread per strand.
layout(local_size_x = 64) in;

// Both descents stop by a flag, not by break: llvmpipe miscompiles a break out of these loops
// (a loop after the call then ends after one pass).
const uint kCutStack = 48u;

uint cutWord(uint i) { return gAux0[i]; }

vec3 cutVec(uint first, uint k) {
    uint w = first + 3u * k;
    return uintBitsToFloat(uvec3(gAux0[w], gAux0[w + 1u], gAux0[w + 2u]));
}

void cutBox(uint node, out vec3 lo, out vec3 hi) {
    lo = cutVec(cutWord(2u), 2u * node);
    hi = cutVec(cutWord(2u), 2u * node + 1u);
}

uvec2 cutNode(uint node) {
    uint w = cutWord(1u) + 2u * node;
    return uvec2(gAux0[w], gAux0[w + 1u]);
}

uint cutOrder(uint k) { return gAux0[cutWord(3u) + k]; }

uvec3 cutTriangle(uint t) {
    uint w = cutWord(6u) + 3u * t;
    return uvec3(gAux0[w], gAux0[w + 1u], gAux0[w + 2u]);
}

vec3 cutPoint(uint v) { return cutVec(cutWord(4u), v); }

vec3 cutNormal(uint v) { return cutVec(cutWord(5u), v); }

float cutGap(float lo, float hi, float x) {
    float g = lo - x;
    if (x - hi > g)
        g = x - hi;
    return g > 0.0 ? g : 0.0;
}

float cutBoxDistance2(uint node, vec3 p) {
    vec3 lo, hi;
    cutBox(node, lo, hi);
    vec3 g = vec3(cutGap(lo.x, hi.x, p.x), cutGap(lo.y, hi.y, p.y), cutGap(lo.z, hi.z, p.z));
    return exactDot(g, g);
}

// Whether p lies inside the mesh: below its nearest triangle by more than `hair` along the
// blended normal there.
bool cutInside(vec3 p, float hair) {
    uint nodes[kCutStack];
    float gaps[kCutStack];
    uint top = 0u;
    nodes[top] = 0u;
    gaps[top] = cutBoxDistance2(0u, p);
    ++top;
    float best = infinity();
    uint bestTriangle = 0xFFFFFFFFu;
    vec2 bestWeights = vec2(0.0);
    bool full = false;
    while (top > 0u && !full) {
        --top;
        if (!(gaps[top] < best))
            continue;
        uvec2 node = cutNode(nodes[top]);
        if (node.y == 0u) {
            if (top + 2u > kCutStack) {
                full = true;
                continue;
            }
            float d0 = cutBoxDistance2(node.x, p);
            float d1 = cutBoxDistance2(node.x + 1u, p);
            bool secondNearer = d1 < d0;
            nodes[top] = secondNearer ? node.x : node.x + 1u;
            gaps[top] = secondNearer ? d0 : d1;
            nodes[top + 1u] = secondNearer ? node.x + 1u : node.x;
            gaps[top + 1u] = secondNearer ? d1 : d0;
            top += 2u;
            continue;
        }
        for (uint k = node.x; k < node.x + node.y; ++k) {
            uint t = cutOrder(k);
            uvec3 tri = cutTriangle(t);
            vec3 a = cutPoint(tri.x);
            vec3 b = cutPoint(tri.y);
            vec3 c = cutPoint(tri.z);
            vec2 uv = closestBarycentric(p, a, b, c);
            precise float w = 1.0 - uv.x - uv.y;
            precise vec3 q = a * w + b * uv.x + c * uv.y;
            precise vec3 gap = q - p;
            float d = exactDot(gap, gap);
            if (d < best) {
                best = d;
                bestTriangle = t;
                bestWeights = uv;
            }
        }
    }
    if (bestTriangle == 0xFFFFFFFFu)
        return false;
    uvec3 tri = cutTriangle(bestTriangle);
    precise float w = 1.0 - bestWeights.x - bestWeights.y;
    precise vec3 q = cutPoint(tri.x) * w + cutPoint(tri.y) * bestWeights.x +
                     cutPoint(tri.z) * bestWeights.y;
    precise vec3 blend = cutNormal(tri.x) * w + cutNormal(tri.y) * bestWeights.x +
                         cutNormal(tri.z) * bestWeights.y;
    return dot(p - q, normalized(blend)) < -hair;
}

// One slab of the box test: narrows [entry, exit] to where the ray lies between lo and hi.
void cutSlab(float lo, float hi, float o, float inv, inout float entry, inout float exit) {
    float t0 = (lo - o) * inv;
    float t1 = (hi - o) * inv;
    if (t0 > t1) {
        float t = t0;
        t0 = t1;
        t1 = t;
    }
    if (t0 > entry)
        entry = t0;
    if (t1 < exit)
        exit = t1;
}

// The entry parameter of o + t d into the box within [0, maxT], or infinity; the slabs in the
// order x, y, z.
float cutBoxEntry(vec3 lo, vec3 hi, vec3 o, vec3 inv, float maxT) {
    float entry = 0.0;
    float exit = maxT;
    cutSlab(lo.x, hi.x, o.x, inv.x, entry, exit);
    if (!(entry > exit))
        cutSlab(lo.y, hi.y, o.y, inv.y, entry, exit);
    if (!(entry > exit))
        cutSlab(lo.z, hi.z, o.z, inv.z, entry, exit);
    return entry > exit ? infinity() : entry;
}

// The ray parameter of the hit, -1 for none; the test of intersectRayTriangle on the CPU.
float cutRayTriangle(vec3 o, vec3 d, vec3 a, vec3 b, vec3 c) {
    precise vec3 e1 = b - a;
    precise vec3 e2 = c - a;
    vec3 pv = exactCross3(d, e2);
    float det = exactDot(e1, pv);
    precise float inv = 1.0 / det;
    precise vec3 sv = o - a;
    precise float u = exactDot(sv, pv) * inv;
    vec3 qv = exactCross3(sv, e1);
    precise float v = exactDot(d, qv) * inv;
    precise float t = exactDot(e2, qv) * inv;
    precise float uv = u + v;
    if (u < 0.0 || u > 1.0 || v < 0.0 || uv > 1.0 || !(t >= 0.0))
        return -1.0;
    if (abs(det) <= len3(d) * 1e-7 * len3(e1) * len3(e2))
        return -1.0;
    return t;
}

float cutInverse(float a) {
    if (abs(a) > 1e-30)
        return 1.0 / a;
    return a < 0.0 ? -1e30 : 1e30;
}

// The nearest hit of o + t d, t >= 0, or the largest float when there is none.
float cutRay(vec3 o, vec3 d) {
    vec3 inv = vec3(cutInverse(d.x), cutInverse(d.y), cutInverse(d.z));
    float best = uintBitsToFloat(0x7F7FFFFFu);
    uint nodes[kCutStack];
    nodes[0] = 0u;
    uint top = 1u;
    bool full = false;
    while (top > 0u && !full) {
        top -= 1u;
        uint index = nodes[top];
        vec3 lo, hi;
        cutBox(index, lo, hi);
        if (cutBoxEntry(lo, hi, o, inv, best) == infinity())
            continue;
        uvec2 node = cutNode(index);
        if (node.y == 0u) {
            if (top + 2u > kCutStack) {
                full = true;
                continue;
            }
            nodes[top] = node.x;
            nodes[top + 1u] = node.x + 1u;
            top += 2u;
            continue;
        }
        for (uint k = node.x; k < node.x + node.y; ++k) {
            uvec3 tri = cutTriangle(cutOrder(k));
            float t = cutRayTriangle(o, d, cutPoint(tri.x), cutPoint(tri.y), cutPoint(tri.z));
            if (t >= 0.0 && t < best)
                best = t;
        }
    }
    return best;
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    if (gFlag.y == 0u || n < 2u) {
        copyStrand(b, n);
        return;
    }
    vec3 root = loadPoint(b);
    vec3 r = abs(root);
    float hair = max(1e-4 * len3(loadPoint(b + 1u) - root), 4e-6 * max(max(r.x, r.y), r.z));
    if (cutInside(root, hair) != (gFlag.x != 0u)) {
        for (uint i = 0u; i < n; ++i)
            storePoint(b + i, root);
        return;
    }
    float along = 0.0;
    float crossing = -1.0;
    for (uint i = 1u; i < n && crossing < 0.0; ++i) {
        vec3 a = loadPoint(b + i - 1u);
        vec3 e = loadPoint(b + i) - a;
        float l = len3(e);
        if (l == 0.0)
            continue;
        // The first ray starts a little above the root: a root on the surface is no crossing.
        float skip = i == 1u ? 1e-4 : 0.0;
        float t = cutRay(a + e * skip, e * (1.0 - skip));
        if (t <= 1.0)
            crossing = along + l * (skip + t * (1.0 - skip));
        along += l;
    }
    float total = strandLength(b, n);
    if (crossing < 0.0 || !(total > 0.0)) {
        copyStrand(b, n);
        return;
    }
    float kept = clamp(min(max(crossing - gValue.x, 0.0) / total, 1.0), 0.0, 1.0);
    float spacing = total * kept / float(n - 1u);
    ArcWalk walk = arcWalkStart(b);
    for (uint i = 0u; i < n; ++i)
        storePoint(b + i, arcWalkAt(walk, b, n, float(i) * spacing));
}
