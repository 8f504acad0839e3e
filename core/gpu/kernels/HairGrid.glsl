// ---- the hair grid of SelfCollide and Static ----
// Grid words (gOut while the grid is built, gAux1 after): 0-2 and 3-5 the samples' lowest and
// highest coordinates as ordered integers, 6-8 the lattice origin, 9-11 node counts, 12-14 block
// counts, 15 the active block counter, 16 this pass's overflow bits, 17 the overflow bits of all
// the node's passes, 18-25 Static's charge sums, 26-27 the unknowns of each colour; from word 32
// one word per block of the reserved gFlag2.x x gFlag2.y x gFlag2.z lattice, then the active
// list. Nodes come 64 to an active block; sums hold seed word 12 words per node, records 12.
// gValue.y cell size h, .z sample spacing, gFlag2.w the active blocks reserved.

const uint kNoNode = 0xFFFFFFFFu;
const uint kSolidNode = 0xFFFFFFFEu;
const uint kRecordWords = 12u;

uint seedWord(uint k) { return gOctaveSeeds[k >> 2][k & 3u]; }
float seedFloat(uint k) { return uintBitsToFloat(seedWord(k)); }

uint gridCells() { return gFlag2.x * gFlag2.y * gFlag2.z; }
uint gridCellOf(uvec3 block) { return block.x + gFlag2.x * (block.y + gFlag2.y * block.z); }

uvec3 gridBlockAt(uint b) {
    return uvec3(b % gFlag2.x, (b / gFlag2.x) % gFlag2.y, b / (gFlag2.x * gFlag2.y));
}

uint gridWord(bool rw, uint w) { return rw ? gOut[w] : gAux1[w]; }

struct GridHead {
    ivec3 origin;
    ivec3 nodes;
    uint count; // active blocks, at most gFlag2.w
};

GridHead gridHead(bool rw) {
    GridHead head;
    head.origin = ivec3(int(gridWord(rw, 6u)), int(gridWord(rw, 7u)), int(gridWord(rw, 8u)));
    head.nodes = ivec3(int(gridWord(rw, 9u)), int(gridWord(rw, 10u)), int(gridWord(rw, 11u)));
    head.count = min(gridWord(rw, 15u), gFlag2.w);
    return head;
}

uint gridNode(bool rw, GridHead head, ivec3 c) {
    if (any(lessThan(c, ivec3(0))) || any(greaterThanEqual(c, head.nodes)))
        return kNoNode;
    uint word = gridWord(rw, 32u + gridCellOf(uvec3(c >> 2)));
    if (word == 0u)
        return kNoNode;
    return (word - 1u) * 64u + uint((c.z & 3) * 16 + (c.y & 3) * 4 + (c.x & 3));
}

ivec3 gridCoordinates(bool rw, uint n) {
    uvec3 block = gridBlockAt(gridWord(rw, 32u + gridCells() + (n >> 6)));
    uint l = n & 63u;
    return ivec3(block * 4u + uvec3(l & 3u, (l >> 2) & 3u, l >> 4));
}

vec3 gridPosition(ivec3 world) {
    precise vec3 p = vec3(world) * gValue.y;
    return p;
}

ivec3 cornerOf(uint d) { return ivec3(int(d & 1u), int((d >> 1) & 1u), int((d >> 2) & 1u)); }

float cornerWeight(vec3 f, uint d) {
    precise float wx = (d & 1u) != 0u ? f.x : 1.0 - f.x;
    precise float wy = (d & 2u) != 0u ? f.y : 1.0 - f.y;
    precise float wz = (d & 4u) != 0u ? f.z : 1.0 - f.z;
    precise float w = (wx * wy) * wz;
    return w;
}

// floor(p / h), made exact by the remainder p - k h (exact): from the product with 1 / h, one
// lower while the remainder is negative, one higher when it reaches h. f is the fraction of the
// cell (0 on a face: the upper cell). Clamped to +-2^30 so that a stray point lands outside any
// grid.
float floorDiv(float p, float h, out float f) {
    float k = floor(p * (1.0 / h));
    float r = remainderOf(p, h, k);
    if (r < 0.0) {
        k -= 1.0;
        r = remainderOf(p, h, k);
    } else if (r >= h) {
        k += 1.0;
        r = remainderOf(p, h, k);
    }
    f = clamp(r / h, 0.0, 1.0);
    return clamp(k, -1073741824.0, 1073741824.0);
}

ivec3 cellOfGrid(vec3 p, ivec3 origin, out vec3 f) {
    float h = gValue.y;
    ivec3 k = ivec3(int(floorDiv(p.x, h, f.x)), int(floorDiv(p.y, h, f.y)),
                    int(floorDiv(p.z, h, f.z)));
    return k - origin;
}

// Float bits in an unsigned order: below every positive value lie the negative ones, reversed.
uint orderedOf(float v) {
    uint bits = floatBitsToUint(v);
    return (bits & 0x80000000u) != 0u ? ~bits : bits | 0x80000000u;
}

float fromOrdered(uint o) {
    return uintBitsToFloat((o & 0x80000000u) != 0u ? o & 0x7FFFFFFFu : ~o);
}

// ---- segments as Catmull-Rom curves, sampled every half cell ----

struct GridSegment {
    uint s;     // strand
    uint point; // the segment's first point, in the points array
    uint i;     // ... within its strand
    uint n;     // the strand's points
    vec3 a;
    vec3 c1;
    vec3 c2;
    vec3 c3;
    float chord;
    uint m; // samples, 0 for a segment skipped
};

// One sample per spacing of chord length, at least one; none for a length that is not finite
// or would need 65,536 samples.
uint sampleCount(float len, float spacing) {
    if (!finiteFloat(len))
        return 0u;
    float m = ceil(divExact(len, spacing));
    if (!(m < 65536.0))
        return 0u;
    if (remainderOf(len, spacing, m) > 0.0)
        m += 1.0;
    if (m >= 65536.0)
        return 0u;
    return max(uint(m), 1u);
}

// Segment seg of the pairs (point, strand) in gAux0, on the points of gIn.
GridSegment gridSegment(uint seg) {
    GridSegment g;
    uint p = gAux0[2u * seg];
    g.s = gAux0[2u * seg + 1u];
    g.point = p;
    uint begin = strandBegin(g.s);
    g.n = strandCountOf(g.s);
    g.i = p - begin;
    vec3 a = loadPoint(p);
    vec3 b = loadPoint(p + 1u);
    precise vec3 before = 2.0 * a - b;
    precise vec3 after = 2.0 * b - a;
    vec3 p0 = g.i > 0u ? loadPoint(p - 1u) : before;
    vec3 p3 = g.i + 2u < g.n ? loadPoint(p + 2u) : after;
    precise vec3 c1 = 0.5 * (b - p0);
    precise vec3 c2 = ((p0 - 2.5 * a) + 2.0 * b) - 0.5 * p3;
    precise vec3 c3 = 1.5 * (a - b) + 0.5 * (p3 - p0);
    g.a = a;
    g.c1 = c1;
    g.c2 = c2;
    g.c3 = c3;
    g.chord = apartExact(b, a);
    g.m = sampleCount(g.chord, gValue.z);
    return g;
}

vec3 gridSample(GridSegment g, uint j, out float t) {
    t = divExact(float(j) + 0.5, float(g.m));
    precise vec3 p = ((g.c3 * t + g.c2) * t + g.c1) * t + g.a;
    return p;
}

bool finite3(vec3 v) { return finiteFloat(v.x) && finiteFloat(v.y) && finiteFloat(v.z); }

// ---- 64-bit sums as (low, high) word pairs, two's complement ----

uvec2 zero64() { return uvec2(0u); }

uvec2 add64(uvec2 a, uvec2 b) {
    uint carry;
    uint lo = uaddCarry(a.x, b.x, carry);
    return uvec2(lo, a.y + b.y + carry);
}

uvec2 sub64(uvec2 a, uvec2 b) {
    uint borrow;
    uint lo = usubBorrow(a.x, b.x, borrow);
    return uvec2(lo, a.y - b.y - borrow);
}

bool greater64(uvec2 a, uvec2 b) { return a.y > b.y || (a.y == b.y && a.x > b.x); }

bool isZero64(uvec2 a) { return a.x == 0u && a.y == 0u; }

float float64(uvec2 a) {
    if ((a.y & 0x80000000u) == 0u)
        return float(a.y) * 4294967296.0 + float(a.x);
    uvec2 b = sub64(uvec2(0u), a);
    return -(float(b.y) * 4294967296.0 + float(b.x));
}

// Adds v to the sum at words w, w + 1 of gOut: the low word, then the high word with the carry
// when there is one to add; the total does not depend on the order of the additions.
void atomicAdd64(uint w, uvec2 v) {
    uint old = atomicAdd(gOut[w], v.x);
    uint carry;
    uaddCarry(old, v.x, carry);
    if (carry != 0u || v.y != 0u)
        atomicAdd(gOut[w + 1u], v.y + carry);
}

// The nearest integer to a non-negative amount; 0 for none, a negative one or NaN.
uvec2 fixedOf(float m) {
    if (!(m > 0.0))
        return uvec2(0u);
    if (m < 8388608.0)
        return uvec2(uint(floor(m + 0.5)), 0u);
    float high = floor(m * 2.3283064365386963e-10);
    return uvec2(uint(m - high * 4294967296.0), uint(high));
}

uint sumWord(uint n, uint e) { return n * seedWord(12u) + 2u * e; }

uvec2 sumIn(uint n, uint e) {
    uint w = sumWord(n, e);
    return uvec2(gAux0[w], gAux0[w + 1u]);
}

// A cell's first moment about a node oa cells above it along the moment's axis.
uvec2 shifted(uvec2 a, int oa, uvec2 m) { return oa != 0 ? sub64(a, m) : a; }

const ivec3 kAxisSteps[6] = ivec3[6](ivec3(-1, 0, 0), ivec3(1, 0, 0), ivec3(0, -1, 0),
                                     ivec3(0, 1, 0), ivec3(0, 0, -1), ivec3(0, 0, 1));

// ---- node records: word 0 the potential, word 1 the flags (bit 0 solid, bit 1 unknown) ----

float nodeFloat(uint n, uint w) { return uintBitsToFloat(gOut[kRecordWords * n + w]); }
uint nodeFlags(uint n) { return gOut[kRecordWords * n + 1u]; }
void storeNode(uint n, uint w, float v) { gOut[kRecordWords * n + w] = floatBitsToUint(v); }

// The records as the push kernels read them.
float recordIn(uint n, uint w) { return uintBitsToFloat(gAux0[kRecordWords * n + w]); }

// ---- the scalp's wall table in gAux2 from seed word 3 (gridSplit) ----
// Words 0-2 its lattice origin, 3-5 its size in nodes, then one entry number per node (x
// fastest; 0xFFFFFFFF none), then per entry (height, normal).

bool gridWall(ivec3 world, out float height, out vec3 normal) {
    height = 0.0;
    normal = vec3(0.0);
    uint split = seedWord(3u);
    if (split == 0xFFFFFFFFu)
        return false;
    ivec3 origin = ivec3(int(gAux2[split]), int(gAux2[split + 1u]), int(gAux2[split + 2u]));
    uvec3 size = uvec3(gAux2[split + 3u], gAux2[split + 4u], gAux2[split + 5u]);
    ivec3 r = world - origin;
    if (any(lessThan(r, ivec3(0))) || any(greaterThanEqual(uvec3(r), size)))
        return false;
    uint entry = gAux2[split + 8u + uint(r.x) + size.x * (uint(r.y) + size.y * uint(r.z))];
    if (entry == 0xFFFFFFFFu)
        return false;
    uint w = split + 8u + size.x * size.y * size.z + 4u * entry;
    height = uintBitsToFloat(gAux2[w]);
    normal = uintBitsToFloat(uvec3(gAux2[w + 1u], gAux2[w + 2u], gAux2[w + 3u]));
    return true;
}

// ---- the eigen-analysis of a symmetric 3 x 3 matrix (xx, yy, zz, xy, xz, yz) ----

// The smallest and middle eigenvalues and a unit eigenvector of the smallest (0 when none).
void leastAxis(float c[6], out float least, out float middle, out vec3 axis) {
    float q = (c[0] + c[1] + c[2]) / 3.0;
    float p2 = (c[0] - q) * (c[0] - q) + (c[1] - q) * (c[1] - q) + (c[2] - q) * (c[2] - q) +
               2.0 * (c[3] * c[3] + c[4] * c[4] + c[5] * c[5]);
    axis = vec3(0.0);
    if (!(p2 > 1e-30)) {
        least = q;
        middle = q;
        return;
    }
    float p = sqrt(p2 / 6.0);
    float bxx = (c[0] - q) / p;
    float byy = (c[1] - q) / p;
    float bzz = (c[2] - q) / p;
    float bxy = c[3] / p;
    float bxz = c[4] / p;
    float byz = c[5] / p;
    float det = bxx * (byy * bzz - byz * byz) - bxy * (bxy * bzz - byz * bxz) +
                bxz * (bxy * byz - byy * bxz);
    float phi = acos(clamp(det / 2.0, -1.0, 1.0)) / 3.0;
    float high = q + 2.0 * p * cos(phi);
    float low = q + 2.0 * p * cos(phi + 2.09439510239319549);
    least = low;
    middle = 3.0 * q - high - low;
    vec3 r0 = vec3(c[0] - low, c[3], c[4]);
    vec3 r1 = vec3(c[3], c[1] - low, c[5]);
    vec3 r2 = vec3(c[4], c[5], c[2] - low);
    vec3 k0 = cross(r0, r1);
    vec3 k1 = cross(r0, r2);
    vec3 k2 = cross(r1, r2);
    vec3 best = k0;
    if (dot(k1, k1) > dot(best, best))
        best = k1;
    if (dot(k2, k2) > dot(best, best))
        best = k2;
    axis = normalized(best);
}

// ---- Static's far field: the potential of the whole charge (grid words 18-25) seen as one
// softened point charge ----

struct FarCharge {
    float total;
    vec3 centre;
};

FarCharge farCharge(GridHead head) {
    FarCharge far;
    far.total = 0.0;
    far.centre = vec3(0.0);
    float q = float64(uvec2(gAux1[18], gAux1[19]));
    if (!(q > 0.0))
        return far;
    float h = gValue.y;
    far.total = q * 2.3283064365386963e-10 * (seedFloat(9u) * h);
    vec3 moments = vec3(float64(uvec2(gAux1[20], gAux1[21])), float64(uvec2(gAux1[22], gAux1[23])),
                        float64(uvec2(gAux1[24], gAux1[25])));
    far.centre = (moments / q + vec3(head.origin)) * h;
    return far;
}

float farAt(FarCharge far, vec3 x) {
    vec3 d = x - far.centre;
    return far.total / (12.56637096405029297 * sqrt(dot(d, d) + seedFloat(10u)));
}
