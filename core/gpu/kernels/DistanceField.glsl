// ---- the scalp distance field in gAux2: MeshDistanceField::bandCells' table of words ----
// Header words: 0-2 region counts, 3-5 first region, 6 cell, 7 band, 8 height scale, 10-18 the
// first words of the regions, bricks, corner blocks, seed faces, vertices, normals, triangles,
// vertex face starts and face list, 19 1 / cell.

// Where the mesh's table starts in gAux2, and whether corner normals may lie 25.8 degrees
// apart (2.6 otherwise); each kernel sets both before its lookups.
uint sTableBase = 0u;
bool sRelaxedCrease = false;

const uint kNone = 0xFFFFFFFFu;

uint tableWord(uint w) { return gAux2[sTableBase + w]; }
float tableFloat(uint w) { return uintBitsToFloat(tableWord(w)); }
vec3 tableVec(uint w) { return vec3(tableFloat(w), tableFloat(w + 1u), tableFloat(w + 2u)); }

struct FieldTables {
    float inverseCell;
    float cell;
    float band;
    float heightScale;
    uvec3 dims;
    vec3 lo;
    vec3 hi;
    uint regions;
    uint bricks;
    uint nodes;
    uint faces;
};

FieldTables fieldTables() {
    FieldTables t;
    t.inverseCell = tableFloat(19u);
    t.cell = tableFloat(6u);
    t.band = tableFloat(7u);
    t.heightScale = tableFloat(8u);
    t.dims = uvec3(tableWord(0u), tableWord(1u), tableWord(2u));
    ivec3 origin = ivec3(int(tableWord(3u)), int(tableWord(4u)), int(tableWord(5u)));
    t.lo = vec3(origin * 16);
    t.hi = vec3((origin + ivec3(t.dims)) * 16);
    t.regions = tableWord(10u);
    t.bricks = tableWord(11u);
    t.nodes = tableWord(12u);
    t.faces = tableWord(13u);
    return t;
}

int lowShort(uint w) { return int(w << 16) >> 16; }
int highShort(uint w) { return int(w) >> 16; }

// Half-precision bits as float; every pattern from 0x7C00 up reads as +inf.
float fromHalf(uint h) {
    if (h >= 0x7C00u)
        return infinity();
    if ((h & 0x7C00u) == 0u)
        return float(h & 0x3FFu) * uintBitsToFloat(0x33800000u);
    return uintBitsToFloat(((h & 0x7FFFu) << 13) + 0x38000000u);
}

float signOrOne(float t) { return t >= 0.0 ? 1.0 : -1.0; }

// The direction of an octahedral pair, not normalised.
vec3 fromOctahedral(int a, int b) {
    float u = float(a) / 32767.0;
    float v = float(b) / 32767.0;
    vec3 n = vec3(u, v, 1.0 - abs(u) - abs(v));
    if (n.z < 0.0) {
        n.x = (1.0 - abs(v)) * signOrOne(u);
        n.y = (1.0 - abs(u)) * signOrOne(v);
    }
    return n;
}

// What a lookup learnt of a point: lower bounds of its height above the surface and of its
// distance from it.
struct Probe {
    float heightLow;
    float distanceLow;
};

void learnt(inout Probe probe, float height, float distance) {
    probe.heightLow = height;
    probe.distanceLow = distance;
}

bool settles(inout Probe probe, float heightLow, float distanceLow, float offset,
             float searchRadius) {
    learnt(probe, heightLow, max(distanceLow, 0.0));
    return distanceLow > searchRadius || heightLow >= offset;
}

// The nearest surface point lies to the side, past the side limit gValue.w: left alone.
bool besideAt(float height, float apart) {
    return gValue.w > 0.0 && apart > gValue.w && 2.0 * abs(height) < apart;
}

struct Nearest {
    float best;
    float reach;
    uint face;
    vec2 uv;
    vec3 at;
    uint scanned[16];
    uint count;
};

Nearest nearestStart() {
    Nearest n;
    n.best = uintBitsToFloat(0x7F7FFFFFu);
    n.reach = uintBitsToFloat(0x5F800000u);
    n.face = kNone;
    n.uv = vec2(0.0);
    n.at = vec3(0.0);
    n.count = 0u;
    return n;
}

bool cornerScanned(in Nearest nearest, uint v) {
    for (uint i = 0u; i < nearest.count; ++i)
        if (nearest.scanned[i] == v)
            return true;
    return false;
}

uint triangleRecord(uint t) { return tableWord(16u) + 8u * t; }
uint triangleCount() { return (tableWord(17u) - tableWord(16u)) / 8u; }
vec3 vertexAt(uint v) { return tableVec(tableWord(14u) + 3u * v); }
vec3 vertexNormalAt(uint v) { return tableVec(tableWord(15u) + 3u * v); }

vec3 cornersBlended(vec3 a, vec3 b, vec3 c, vec2 uv) {
    precise float w = (1.0 - uv.x) - uv.y;
    precise vec3 r = (a * w + b * uv.x) + c * uv.y;
    return r;
}

// Examines the triangles around the three corners of `face`; true when one lay nearer.
bool scanAround(vec3 p, uint face, inout Nearest nearest) {
    uint starts = tableWord(17u);
    uint list = tableWord(18u);
    uint record = triangleRecord(face);
    bool nearer = false;
    for (uint k = 0u; k < 3u; ++k) {
        uint v = tableWord(record + 5u + k);
        if (cornerScanned(nearest, v))
            continue;
        uint end = tableWord(starts + v + 1u);
        for (uint e = tableWord(starts + v); e < end; ++e) {
            uint t = tableWord(list + e);
            uint r = triangleRecord(t);
            precise vec3 fromCentre = p - tableVec(r);
            float d2 = exactDot(fromCentre, fromCentre);
            precise float reachable = nearest.reach + tableFloat(r + 3u);
            precise float culled = reachable * reachable * 1.0002;
            if (d2 <= tableFloat(r + 4u) && d2 > culled)
                continue;
            uvec3 corners = uvec3(tableWord(r + 5u), tableWord(r + 6u), tableWord(r + 7u));
            if (cornerScanned(nearest, corners.x) || cornerScanned(nearest, corners.y) ||
                cornerScanned(nearest, corners.z))
                continue;
            vec3 a = vertexAt(corners.x);
            vec3 b = vertexAt(corners.y);
            vec3 c = vertexAt(corners.z);
            vec2 uv = closestBarycentric(p, a, b, c);
            vec3 at = cornersBlended(a, b, c, uv);
            precise vec3 away = at - p;
            float d = exactDot(away, away);
            if (d < nearest.best) {
                nearest.best = d;
                nearest.reach = sqrtExact(d);
                nearest.face = t;
                nearest.uv = uv;
                nearest.at = at;
                nearer = true;
            }
        }
        if (nearest.count < 16u) {
            nearest.scanned[nearest.count] = v;
            nearest.count += 1u;
        }
    }
    return nearer;
}

// The exact search from up to eight seed faces (kNone for none); 1 with the push in delta.
uint answerNear(vec3 p, uint seeds[8], uint count, float offset, float maxDepth,
                float searchRadius, inout Probe probe, out vec3 delta) {
    delta = vec3(0.0);
    Nearest nearest = nearestStart();
    uint triangles = triangleCount();
    // The seeds in order, then the best face again while that finds a nearer one, at most 32
    // more times: one scan site keeps the kernels that inline this small.
    for (uint step = 0u; step < count + 32u; ++step) {
        uint t = nearest.face;
        if (step < count) {
            t = seeds[step];
            bool repeat = false;
            for (uint j = 0u; j < step; ++j)
                repeat = repeat || seeds[j] == t;
            if (t >= triangles || repeat)
                continue;
        } else if (t == kNone) {
            break;
        }
        if (!scanAround(p, t, nearest) && step >= count)
            break;
    }
    precise float reach2 = searchRadius * searchRadius;
    if (nearest.face == kNone || !(nearest.best < reach2)) {
        learnt(probe, -infinity(), searchRadius);
        return 0u;
    }
    uint r = triangleRecord(nearest.face);
    vec3 n = normalizedExact(cornersBlended(vertexNormalAt(tableWord(r + 5u)),
                                            vertexNormalAt(tableWord(r + 6u)),
                                            vertexNormalAt(tableWord(r + 7u)), nearest.uv));
    precise vec3 away = p - nearest.at;
    float height = exactDot(away, n);
    float apart = lengthExact(away);
    learnt(probe, height, apart);
    if (height >= offset || height <= -maxDepth || besideAt(height, apart))
        return 0u;
    precise vec3 push = n * (offset - height);
    delta = push;
    return 1u;
}

uint cornerOffset(uint k) { return (k & 1u) + 5u * ((k >> 1) & 1u) + 25u * ((k >> 2) & 1u); }

float cornerHeight(uint word, float heightScale) {
    int q = lowShort(word);
    if (q >= 32767)
        return infinity();
    if (q <= -32767)
        return -infinity();
    return float(q) * heightScale;
}

float trilinear(float v[8], vec3 f) {
    float x0 = lerpExact(v[0], v[1], f.x);
    float x1 = lerpExact(v[2], v[3], f.x);
    float x2 = lerpExact(v[4], v[5], f.x);
    float x3 = lerpExact(v[6], v[7], f.x);
    return lerpExact(lerpExact(x0, x1, f.y), lerpExact(x2, x3, f.y), f.z);
}

vec3 trilinear3(vec3 v[8], vec3 f) {
    vec3 x0 = vlerpExact(v[0], v[1], f.x);
    vec3 x1 = vlerpExact(v[2], v[3], f.x);
    vec3 x2 = vlerpExact(v[4], v[5], f.x);
    vec3 x3 = vlerpExact(v[6], v[7], f.x);
    return vlerpExact(vlerpExact(x0, x1, f.y), vlerpExact(x2, x3, f.y), f.z);
}

// The seeds of a brick without corner data: its own seed face, then those of the seven bricks
// beside it on the cell's side, where they lie in the table in the same region or in one whose
// bounds are not kept for the whole region.
void brickSeeds(FieldTables t, ivec3 brick, uint region, uvec3 cellInBrick, uint seed,
                out uint seeds[8]) {
    seeds[0] = seed;
    ivec3 side = ivec3(cellInBrick.x >= 2u ? 1 : -1, cellInBrick.y >= 2u ? 1 : -1,
                       cellInBrick.z >= 2u ? 1 : -1);
    ivec3 bricks = ivec3(t.dims) * 4;
    for (uint k = 1u; k < 8u; ++k) {
        seeds[k] = kNone;
        ivec3 nb = brick + side * ivec3(int(k & 1u), int((k >> 1) & 1u), int((k >> 2) & 1u));
        if (any(lessThan(nb, ivec3(0))) || any(greaterThanEqual(nb, bricks)))
            continue;
        uvec3 r = uvec3(nb) / 4u;
        uint index = r.x + t.dims.x * (r.y + t.dims.y * r.z);
        uint record = t.regions + 4u * index;
        uint first = tableWord(record + 3u);
        if ((index != region && tableWord(record) != 0u) || first == kNone)
            continue;
        uvec3 b = uvec3(nb) % 4u;
        seeds[k] = tableWord(t.bricks + 4u * (first + b.x + 4u * b.y + 16u * b.z));
    }
}

// What the eight corners of a cell (of the corner block from word `corners`, its first corner
// `first`) decide for a point at fractions f in the cell: 0 no push, 1 the push in delta, 2 the
// exact search.
uint cornerAnswer(FieldTables t, uint corners, uint first, vec3 f, float offset, float maxDepth,
                  float searchRadius, inout Probe probe, out vec3 delta) {
    delta = vec3(0.0);
    float h[8];
    uint low = 0xFFFFu;
    uint high = 0u;
    float hMin = infinity();
    bool anyInfinite = false;
    for (uint k = 0u; k < 8u; ++k) {
        uint word = tableWord(corners + 2u * (first + cornerOffset(k)));
        h[k] = cornerHeight(word, t.heightScale);
        hMin = min(hMin, h[k]);
        anyInfinite = anyInfinite || h[k] == infinity();
        low = min(low, word >> 16);
        high = max(high, word >> 16);
    }
    precise float cellDiagonal = 1.73205078 * t.cell;
    precise float twoDiagonals = 2.0 * cellDiagonal;
    precise float reach = searchRadius + cellDiagonal;
    precise float inReach = searchRadius - cellDiagonal;
    precise float clearAbove = offset + twoDiagonals;
    precise float lowestBound = hMin - twoDiagonals;
    precise float deepest = -maxDepth + twoDiagonals;
    if (fromHalf(low) > reach)
        return 0u;
    if (high >= 0x7C00u)
        return 2u;
    if (fromHalf(high) > inReach) {
        if (!(hMin >= clearAbove))
            return 2u;
        probe.heightLow = lowestBound;
        return 0u;
    }
    if (hMin < -t.band || hMin < deepest)
        return 2u;
    if (anyInfinite) {
        if (!(hMin >= clearAbove))
            return 2u;
        probe.heightLow = lowestBound;
        return 0u;
    }
    const float jump[8] = float[8](0.0, 1.5, 1.5, 2.12132049, 1.5, 2.12132049, 2.12132049,
                                   2.59807611);
    for (uint k = 1u; k < 8u; ++k) {
        precise float limit = jump[k] * t.cell;
        if (abs(h[0] - h[k]) > limit)
            return 2u;
    }

    float height = trilinear(h, f);
    probe.heightLow = height;
    if (height >= offset)
        return 0u;
    if (gValue.w > 0.0) {
        float d[8];
        for (uint k = 0u; k < 8u; ++k)
            d[k] = fromHalf(tableWord(corners + 2u * (first + cornerOffset(k))) >> 16);
        if (besideAt(height, trilinear(d, f)))
            return 0u;
    }
    vec3 n[8];
    for (uint k = 0u; k < 8u; ++k) {
        uint word = tableWord(corners + 2u * (first + cornerOffset(k)) + 1u);
        n[k] = fromOctahedral(lowShort(word), highShort(word));
    }
    float factor = sRelaxedCrease ? 0.81 : 0.998001;
    float s = exactDot(n[0], n[0]);
    for (uint k = 1u; k < 8u; ++k) {
        float d = exactDot(n[0], n[k]);
        precise float squared = d * d;
        precise float wanted = factor * s * exactDot(n[k], n[k]);
        if (!(d > 0.0) || squared < wanted)
            return 2u;
    }
    precise vec3 push = normalizedExact(trilinear3(n, f)) * (offset - height);
    delta = push;
    return 1u;
}

// The whole lookup for a point that should keep `offset` above the surface, pushed out from
// no deeper than maxDepth, the surface looked for no farther than searchRadius: 1 with the
// push in delta; the probe learns what the lookup found.
uint clearancePush(FieldTables t, vec3 p, float offset, float maxDepth, float searchRadius,
                   inout Probe probe, out vec3 delta) {
    delta = vec3(0.0);
    precise vec3 g = p * t.inverseCell - 0.5;
    if (!all(lessThanEqual(t.lo, g)) || !all(lessThan(g, t.hi))) {
        learnt(probe, -infinity(), searchRadius);
        return 0u;
    }
    vec3 fl = floor(g);
    uvec3 cell = uvec3(ivec3(fl) - ivec3(t.lo));
    uvec3 brick = cell / 4u;
    uvec3 region = brick / 4u;
    uint regionIndex = region.x + t.dims.x * (region.y + t.dims.y * region.z);
    uint regionRecord = t.regions + 4u * regionIndex;
    if (tableWord(regionRecord) != 0u &&
        settles(probe, tableFloat(regionRecord + 1u), tableFloat(regionRecord + 2u), offset,
                searchRadius))
        return 0u;
    uint firstBrick = tableWord(regionRecord + 3u);
    if (firstBrick == kNone)
        return 0u;
    uvec3 inRegion = brick % 4u;
    uint brickRecord =
        t.bricks + 4u * (firstBrick + inRegion.x + 4u * inRegion.y + 16u * inRegion.z);
    if (settles(probe, tableFloat(brickRecord + 1u), tableFloat(brickRecord + 2u), offset,
                searchRadius))
        return 0u;
    uvec3 inBrick = cell % 4u;
    uint block = tableWord(brickRecord + 3u);
    uint seeds[8];
    if (block == kNone) {
        brickSeeds(t, ivec3(brick), regionIndex, inBrick, tableWord(brickRecord), seeds);
    } else {
        learnt(probe, -infinity(), 0.0);
        uint first = inBrick.x + 5u * inBrick.y + 25u * inBrick.z;
        for (uint k = 0u; k < 8u; ++k)
            seeds[k] = tableWord(t.faces + 125u * block + first + cornerOffset(k));
        uint answer = cornerAnswer(t, t.nodes + 250u * block, first, clamp(g - fl, 0.0, 1.0),
                                   offset, maxDepth, searchRadius, probe, delta);
        if (answer != 2u)
            return answer;
    }
    return answerNear(p, seeds, 8u, offset, maxDepth, searchRadius, probe, delta);
}

// ---- the nearest surface point by a walk over the triangle rings (Flow, TieRoute) ----

struct SurfaceHit {
    float d2; // squared distance; +inf when no face was found
    vec3 at;
    vec3 normal; // the blend of the face's vertex normals, normalised
    uint face;
    vec2 uv;
};

// Scans around `face` (none for kNone or a face past the table's), then up to 64 more times
// around the nearest face so far while that finds a nearer one.
SurfaceHit walkToNearest(vec3 p, uint face) {
    Nearest nearest = nearestStart();
    if (face < triangleCount() && scanAround(p, face, nearest))
        for (uint step = 0u; step < 64u && scanAround(p, nearest.face, nearest); ++step) {
        }
    SurfaceHit hit;
    hit.d2 = infinity();
    hit.at = vec3(0.0);
    hit.normal = vec3(0.0);
    hit.face = nearest.face;
    hit.uv = nearest.uv;
    if (nearest.face == kNone)
        return hit;
    uint r = triangleRecord(nearest.face);
    hit.d2 = nearest.best;
    hit.at = nearest.at;
    hit.normal = normalizedExact(cornersBlended(vertexNormalAt(tableWord(r + 5u)),
                                                vertexNormalAt(tableWord(r + 6u)),
                                                vertexNormalAt(tableWord(r + 7u)), nearest.uv));
    return hit;
}

// ---- what Collide, GridWalk and TieLay add: eased pushes and bounds around a point ----

// The push eased over a soft zone `softness` deep: a push of length u below 2 softness shrinks
// to u^2 / (4 softness), a longer one loses softness; the two pieces meet at u = 2 softness.
vec3 softPush(vec3 delta, float softness) {
    float u = lengthExact(delta);
    if (!(softness > 0.0) || !(u > 0.0))
        return delta;
    precise float twice = 2.0 * softness;
    float scale;
    if (u < twice) {
        precise float quarter = 4.0 * softness;
        scale = divExact(u, quarter);
    } else {
        precise float rest = u - softness;
        scale = divExact(rest, u);
    }
    precise vec3 eased = delta * scale;
    return eased;
}

// Lower bounds of the height and the distance of every point within `radius` of p, from the
// bounds of p's brick (or its region's, where those hold for the whole region or it has no
// bricks); a point far enough outside the table is infinitely far. False when nothing is known.
bool fieldBounds(FieldTables t, vec3 p, float radius, out float heightLow,
                 out float distanceLow) {
    heightLow = -infinity();
    distanceLow = 0.0;
    precise vec3 g = p * t.inverseCell - 0.5;
    if (!all(lessThanEqual(t.lo, g)) || !all(lessThan(g, t.hi))) {
        precise vec3 outside = max(t.lo - g, g - t.hi);
        precise float apart = max(outside.x, max(outside.y, outside.z)) * t.cell;
        precise float beyond = radius + t.cell;
        if (!(apart > beyond))
            return false;
        distanceLow = infinity();
        return true;
    }
    uvec3 brick = uvec3(ivec3(floor(g)) - ivec3(t.lo)) / 4u;
    uvec3 region = brick / 4u;
    uint record = t.regions + 4u * (region.x + t.dims.x * (region.y + t.dims.y * region.z));
    uint firstBrick = tableWord(record + 3u);
    if (tableWord(record) == 0u && firstBrick != kNone) {
        uvec3 inRegion = brick % 4u;
        record = t.bricks + 4u * (firstBrick + inRegion.x + 4u * inRegion.y + 16u * inRegion.z);
    }
    precise float height = tableFloat(record + 1u) - 2.0 * radius;
    precise float distance = tableFloat(record + 2u) - radius;
    heightLow = height;
    distanceLow = distance;
    return true;
}
