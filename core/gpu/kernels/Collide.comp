#include "DistanceField.glsl"

// Keeps the strands gValue.x above up to two meshes, whose distance-field tables lie one after
// another in gAux2 (gAux.y tables, the second from word gAux.x): walks each strand from root to
// tip at most gFlag.x times, pushing points out along the surface normal from no deeper than
// gValue.y (the surface looked for within gValue.z) and restoring the input's segment lengths
// after each push. Pushes out of a collider mesh (bit m of gFlag.z) ease over the soft zone
// gValue2.x in the first walk and carry the rest of the strand rigidly. With smoothing
// gValue2.y the first pass (gFlag.y 0) marks in gOut2 the strands a collider pushed; the second
// (gFlag.y 1, the marks in gAux0) spreads those strands' pushes over that arc length toward the
// root and walks them again.
// Test hook: with gFlag.w set, the first pass writes the number of field lookups of strand s
// into word s of gOut2 instead.
// One thread per strand.
layout(local_size_x = 64) in;

const uint kMeshes = 2u;

uint sLookups = 0u;

struct Meshes {
    uint count;
    uint bases[kMeshes];
    FieldTables tables[kMeshes];
    // Points within this distance of the root leave the mesh out; -1 when every point asks.
    float skipWithin[kMeshes];
};

// 1 when mesh m pushes p to `height` above it, the push in delta.
uint meshPush(in Meshes meshes, uint m, vec3 p, float height, out vec3 delta) {
    sTableBase = meshes.bases[m];
    sLookups += 1u;
    Probe probe = Probe(-infinity(), 0.0);
    return clearancePush(meshes.tables[m], p, height, gValue.y, gValue.z, probe, delta);
}

// The radius around the root within which the mesh cannot reach a point: its bounds there lie
// a cell diagonal's error (twice) beyond the push's reach or the search radius; -1 otherwise.
float skipRadius(FieldTables t, vec3 root, float radius, float reach) {
    float heightLow;
    float distanceLow;
    if (!fieldBounds(t, root, radius, heightLow, distanceLow))
        return -1.0;
    precise float margin = 3.46410155 * t.cell;
    precise float clearHeight = reach + margin;
    precise float clearDistance = gValue.z + margin;
    return heightLow >= clearHeight || distanceLow > clearDistance ? radius : -1.0;
}

// Walks the n points from b in gOut root to tip: each point laid from the placed one before at
// the input's segment length (or carried rigidly after a collider push when `carried`), then
// pushed out of each mesh. The first walk eases collider pushes when `ease` and lays the points
// from the input when `fromIn`. A walk that moves nothing ends the walks. True when a collider
// pushed.
bool collideWalk(uint b, uint n, in Meshes meshes, vec3 root, float reach, bool carried,
                 bool ease, bool fromIn) {
    bool touched = false;
    // Signed as the CPU's count: a negative one walks no time.
    int walks = int(gFlag.x);
    for (int k = 0; k < walks; ++k) {
        bool easeNow = ease && k == 0;
        bool fromInNow = fromIn && k == 0;
        vec3 previous = loadOut(b);
        vec3 last = fromInNow ? loadPoint(b) : previous;
        bool shifted = false;
        bool moved = false;
        for (uint i = 1u; i < n; ++i) {
            float wanted = apartExact(loadPoint(b + i), loadPoint(b + i - 1u));
            vec3 here = carried && fromInNow ? loadPoint(b + i) : loadOut(b + i);
            vec3 p;
            if (carried && shifted) {
                precise vec3 rigid = previous + (here - last);
                p = rigid;
            } else {
                p = keepLength(previous, here, wanted);
            }
            for (uint m = 0u; m < meshes.count; ++m) {
                if (meshes.skipWithin[m] >= 0.0 && apartExact(p, root) <= meshes.skipWithin[m])
                    continue;
                bool collider = ((gFlag.z >> m) & 1u) != 0u;
                bool eases = easeNow && collider;
                vec3 delta;
                if (meshPush(meshes, m, p, eases ? reach : gValue.x, delta) == 0u)
                    continue;
                if (eases)
                    delta = softPush(delta, gValue2.x);
                shifted = shifted || collider;
                touched = touched || collider;
                precise vec3 pushed = p + delta;
                p = keepLength(previous, pushed, wanted);
                moved = true;
                if (meshPush(meshes, m, p, gValue.x, delta) != 0u) {
                    precise vec3 lifted = p + delta;
                    p = lifted;
                }
            }
            storePoint(b + i, p);
            last = here;
            previous = p;
        }
        if (!moved)
            break;
    }
    return touched;
}

// Spreads the first pass's pushes (gOut against gIn) toward the root over the arc length
// gValue2.y with a smoothstep falloff, each point still reading the pushes tipward of it as
// the first pass left them, then lays the strand again along the smoothed directions at the
// input's segment lengths.
void smoothPushes(uint b, uint n) {
    float smoothing = gValue2.y;
    for (uint i = 1u; i < n; ++i) {
        precise vec3 sum = loadOut(b + i) - loadPoint(b + i);
        precise float weight = 1.0;
        precise float arc = 0.0;
        for (uint j = i + 1u; j < n; ++j) {
            arc += apartExact(loadPoint(b + j), loadPoint(b + j - 1u));
            if (!(arc < smoothing))
                break;
            float x = divExact(arc, smoothing);
            precise float w = 1.0 - (3.0 - 2.0 * x) * x * x;
            sum += (loadOut(b + j) - loadPoint(b + j)) * w;
            weight += w;
        }
        vec3 mean = vec3(divExact(sum.x, weight), divExact(sum.y, weight), divExact(sum.z, weight));
        precise vec3 smoothed = loadPoint(b + i) + mean;
        storePoint(b + i, smoothed);
    }
    vec3 p = loadOut(b);
    vec3 before = p;
    for (uint i = 1u; i < n; ++i) {
        vec3 smoothed = loadOut(b + i);
        vec3 a = loadPoint(b + i - 1u);
        vec3 c = loadPoint(b + i);
        precise vec3 d = smoothed - before;
        float l = lengthExact(d);
        vec3 step;
        if (l > 0.0) {
            precise vec3 scaled = d * divExact(apartExact(c, a), l);
            step = scaled;
        } else {
            precise vec3 inputStep = c - a;
            step = inputStep;
        }
        precise vec3 laid = p + step;
        p = laid;
        storePoint(b + i, p);
        before = smoothed;
    }
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    bool firstPass = gFlag.y == 0u;
    if (firstPass)
        copyStrand(b, n);
    else if (gAux0[s] == 0u)
        return;

    Meshes meshes;
    meshes.count = min(gAux.y, kMeshes);
    bool touched = false;
    if (n >= 2u && meshes.count > 0u) {
        sRelaxedCrease = false;
        for (uint m = 0u; m < meshes.count; ++m) {
            meshes.bases[m] = m == 0u ? 0u : gAux.x;
            sTableBase = meshes.bases[m];
            meshes.tables[m] = fieldTables();
        }
        float softness = gValue2.x;
        bool soft = softness > 0.0;
        bool carried = soft || gValue2.y > 0.0;
        if (!firstPass)
            smoothPushes(b, n);

        vec3 root = loadOut(b);
        float farthest = 0.0;
        for (uint i = 1u; i < n; ++i)
            farthest = max(farthest, apartExact(loadOut(b + i), root));
        precise float reach = gValue.x + softness;
        precise float radius = farthest * 1.001 + reach + 1e-6;
        for (uint m = 0u; m < meshes.count; ++m) {
            sTableBase = meshes.bases[m];
            meshes.skipWithin[m] = skipRadius(meshes.tables[m], root, radius, reach);
        }
        touched = collideWalk(b, n, meshes, root, reach, carried, soft && firstPass, firstPass);
    }
    if (gFlag.w != 0u)
        gOut2[s] = sLookups;
    else if (firstPass && gValue2.y > 0.0)
        gOut2[s] = touched ? 1u : 0u;
}
