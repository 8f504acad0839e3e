#version 450
layout(row_major) uniform;
layout(row_major) buffer;

// One 256-byte block per dispatch; the engine binds [block * 256, block * 256 + 256).
layout(std140, binding = 0) uniform Look {
    uint gStrandCount;
    uint gUniformCount;
    uint gPointCount;
    uint gDataBlock;
    vec4 gValue;
    uvec4 gFlag;
    uvec4 gOctaveSeeds[4];
    uvec4 gRamp;
    uvec4 gTable;
    uvec4 gField;
    uvec4 gAux;
    uvec4 gDispatch;
    vec4 gValue2;
    uvec4 gFlag2;
    uvec4 gRamp2;
    uvec4 gTable2;
};

// Every buffer is an array of 32-bit words; typed values are read through their bits.
layout(std430, binding = 1) readonly buffer OffsetsWords { uint gOffsets[]; };
layout(std430, binding = 2) readonly buffer StrandDataWords { uint gStrandData[]; };
layout(std430, binding = 3) readonly buffer InWords { uint gIn[]; };
layout(std430, binding = 4) buffer OutWords { uint gOut[]; };
layout(std430, binding = 5) buffer Out2Words { uint gOut2[]; };
layout(std430, binding = 6) buffer Out3Words { uint gOut3[]; };
layout(std430, binding = 7) readonly buffer RampWords { uint gRamps[]; };
layout(std430, binding = 8) readonly buffer FieldWords { uint gFields[]; };
layout(std430, binding = 9) readonly buffer Aux0Words { uint gAux0[]; };
layout(std430, binding = 10) readonly buffer Aux1Words { uint gAux1[]; };
layout(std430, binding = 12) readonly buffer Aux2Words { uint gAux2[]; };
layout(std430, binding = 13) readonly buffer PointStrandWords { uint gPointStrands[]; };
layout(rgba32f, binding = 0) writeonly uniform image2D gOutTexture;

// ---- thread mapping, strands and points ----

uint threadIndex(uvec3 id, uint groupSize) { return id.y * gDispatch.x * groupSize + id.x; }

uint strandBegin(uint s) { return gOffsets[s]; }
uint strandCountOf(uint s) { return gOffsets[s + 1u] - gOffsets[s]; }

vec3 loadPoint(uint p) {
    return vec3(uintBitsToFloat(gIn[3u * p]), uintBitsToFloat(gIn[3u * p + 1u]),
                uintBitsToFloat(gIn[3u * p + 2u]));
}
void storePoint(uint p, vec3 v) {
    gOut[3u * p] = floatBitsToUint(v.x);
    gOut[3u * p + 1u] = floatBitsToUint(v.y);
    gOut[3u * p + 2u] = floatBitsToUint(v.z);
}
void storePoint2(uint p, vec3 v) {
    gOut2[3u * p] = floatBitsToUint(v.x);
    gOut2[3u * p + 1u] = floatBitsToUint(v.y);
    gOut2[3u * p + 2u] = floatBitsToUint(v.z);
}
void storePoint3(uint p, vec3 v) {
    gOut3[3u * p] = floatBitsToUint(v.x);
    gOut3[3u * p + 1u] = floatBitsToUint(v.y);
    gOut3[3u * p + 2u] = floatBitsToUint(v.z);
}
vec3 loadOut(uint p) {
    return vec3(uintBitsToFloat(gOut[3u * p]), uintBitsToFloat(gOut[3u * p + 1u]),
                uintBitsToFloat(gOut[3u * p + 2u]));
}
void copyStrand(uint begin, uint n) {
    for (uint k = 0u; k < n; ++k)
        storePoint(begin + k, loadPoint(begin + k));
}

vec4 strandData(uint s) {
    uint w = 4u * (gDataBlock + s);
    return uintBitsToFloat(uvec4(gStrandData[w], gStrandData[w + 1u], gStrandData[w + 2u],
                                 gStrandData[w + 3u]));
}

struct PointAt {
    uint s;
    uint begin;
    uint n;
    uint i;
};

PointAt pointAt(uint p) {
    PointAt at;
    if (gUniformCount != 0u) {
        at.s = p / gUniformCount;
        at.begin = at.s * gUniformCount;
        at.n = gUniformCount;
    } else {
        at.s = gPointStrands[p];
        at.begin = strandBegin(at.s);
        at.n = strandCountOf(at.s);
    }
    at.i = p - at.begin;
    return at;
}

float paramAt(uint i, uint n) { return n <= 1u ? 0.0 : float(i) / float(n - 1u); }

float len3(vec3 v) { return sqrt(dot(v, v)); }

float strandLength(uint begin, uint n) {
    float total = 0.0;
    for (uint k = 1u; k < n; ++k)
        total += len3(loadPoint(begin + k) - loadPoint(begin + k - 1u));
    return total;
}

vec3 pointAlongIn(uint begin, uint n, float t) {
    float x = t * float(n - 1u);
    uint i = x <= 0.0 ? 0u : min(uint(x), n - 2u);
    float f = x - float(i);
    return loadPoint(begin + i) * (1.0 - f) + loadPoint(begin + i + 1u) * f;
}

struct ArcWalk {
    uint seg;
    float segStart;
    float segLen;
};

ArcWalk arcWalkStart(uint begin) {
    ArcWalk w;
    w.seg = 0u;
    w.segStart = 0.0;
    w.segLen = len3(loadPoint(begin + 1u) - loadPoint(begin));
    return w;
}

vec3 arcWalkAt(inout ArcWalk w, uint begin, uint count, float target) {
    while (w.seg + 2u < count && w.segStart + w.segLen < target) {
        w.segStart += w.segLen;
        w.seg += 1u;
        w.segLen = len3(loadPoint(begin + w.seg + 1u) - loadPoint(begin + w.seg));
    }
    float f = w.segLen > 0.0 ? clamp((target - w.segStart) / w.segLen, 0.0, 1.0) : 0.0;
    vec3 a = loadPoint(begin + w.seg);
    vec3 b = loadPoint(begin + w.seg + 1u);
    return a + (b - a) * f;
}

// ---- mapped fields ----

float fieldAt(uint k, float number, uint s, uint p) {
    uint mode = k == 0u ? gField.x : gField.z;
    uint first = k == 0u ? gField.y : gField.w;
    if (mode == 0u)
        return number;
    if (mode == 1u)
        return uintBitsToFloat(gFields[first + s]) * number;
    return uintBitsToFloat(gFields[first + p]) * number;
}

bool fieldPerPoint(uint k) { return (k == 0u ? gField.x : gField.z) == 2u; }

// ---- small scalar helpers ----

// By the bits, so that no compiler's view of NaN comparisons changes the answer.
bool isNaNBits(float v) { return (floatBitsToUint(v) & 0x7fffffffu) > 0x7f800000u; }

float clamp01(float v) {
    if (isNaNBits(v) || v < 0.0)
        return 0.0;
    return v > 1.0 ? 1.0 : v;
}

float mix1(float a, float b, float t) { return a + (b - a) * t; }

float smoothstepStd(float e0, float e1, float x) {
    if (e1 == e0)
        return x < e0 ? 0.0 : 1.0;
    float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

float fade(float t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

float infinity() { return uintBitsToFloat(0x7F800000u); }

bool finiteFloat(float v) { return (floatBitsToUint(v) & 0x7F800000u) != 0x7F800000u; }

// ---- ramps: keys are (position, value, slope) triples ----

float rampKeyOf(uvec4 r, uint what, uint k) { return uintBitsToFloat(gRamps[r.y + 3u * k + what]); }

float divExact(float a, float b);

// The CPU ramp's Hermite segment in its own operation order (slopes m0, m1 per unit of
// position, span h), so that a ramp gives the CPU's bits.
float rampHermite(float f, float v0, float m0, float v1, float m1, float h) {
    precise float f2 = f * f;
    precise float f3 = f2 * f;
    precise float value = m0 * h * (f3 - 2.0 * f2 + f) + (2.0 * f3 - 3.0 * f2 + 1.0) * v0 +
                          (3.0 * f2 - 2.0 * f3) * v1 + (f3 - f2) * m1 * h;
    return value;
}

float rampAtOf(uvec4 r, float t) {
    if (r.x == 0u)
        return 1.0;
    if (isNaNBits(t) || t <= rampKeyOf(r, 0u, 0u))
        return rampKeyOf(r, 1u, 0u);
    uint last = r.x - 1u;
    if (t >= rampKeyOf(r, 0u, last))
        return rampKeyOf(r, 1u, last);
    uint hi = 1u;
    while (hi < last && t >= rampKeyOf(r, 0u, hi))
        ++hi;
    uint lo = hi - 1u;
    float span = rampKeyOf(r, 0u, hi) - rampKeyOf(r, 0u, lo);
    if (span <= 0.0)
        return rampKeyOf(r, 1u, hi);
    float f = divExact(t - rampKeyOf(r, 0u, lo), span);
    float v0 = rampKeyOf(r, 1u, lo);
    float v1 = rampKeyOf(r, 1u, hi);
    if (r.z != 0u) {
        precise float linear = (v1 - v0) * f + v0;
        return linear;
    }
    return rampHermite(f, v0, rampKeyOf(r, 2u, lo), v1, rampKeyOf(r, 2u, hi), span);
}

float rampAt(float t) { return rampAtOf(gRamp, t); }

float rampAlong(uint i, uint n) {
    if (n == gRamp.w)
        return uintBitsToFloat(gRamps[gTable.x + i]);
    return rampAt(paramAt(i, n));
}

float rampAlong2(uint i, uint n) {
    if (n == gRamp2.w)
        return uintBitsToFloat(gRamps[gTable2.x + i]);
    return rampAtOf(gRamp2, paramAt(i, n));
}

// ---- exactly rounded arithmetic: every step once, in the written order, never fused ----

void halves(float a, out float hi, out float lo) {
    precise float c = 4097.0 * a;
    precise float big = c - a;
    precise float h = c - big;
    precise float l = a - h;
    hi = h;
    lo = l;
}

float productError(float a, float b, float p) {
    float ah, al, bh, bl;
    halves(a, ah, al);
    halves(b, bh, bl);
    precise float e = (((ah * bh - p) + ah * bl) + al * bh) + al * bl;
    return e;
}

float remainderOf(float a, float b, float c) {
    precise float p = c * b;
    precise float r = (a - p) - productError(c, b, p);
    return r;
}

float nextFloat(float q, bool up) {
    uint bits = floatBitsToUint(q);
    return uintBitsToFloat((q > 0.0) == up ? bits + 1u : bits - 1u);
}

float divExact(float a, float b) {
    precise float q = a / b;
    float aq = abs(q);
    float ab = abs(b);
    if (!(aq > 1e-30 && aq < 1e30 && ab > 1e-30 && ab < 1e30))
        return q;
    float r = remainderOf(a, b, q);
    float next = nextFloat(q, (r > 0.0) == (b > 0.0));
    float left = remainderOf(a, b, next);
    if (abs(left) < abs(r)) {
        float next2 = nextFloat(next, (left > 0.0) == (b > 0.0));
        return abs(remainderOf(a, b, next2)) < abs(left) ? next2 : next;
    }
    return q;
}

float sqrtExact(float x) {
    precise float s = sqrt(x);
    if (!(x > 1e-30 && x < 1e30))
        return s;
    float r = remainderOf(x, s, s);
    float next = nextFloat(s, r > 0.0);
    float left = remainderOf(x, next, next);
    if (abs(left) < abs(r)) {
        float next2 = nextFloat(next, left > 0.0);
        return abs(remainderOf(x, next2, next2)) < abs(left) ? next2 : next;
    }
    return s;
}

float exactDot(vec3 a, vec3 b) {
    precise float d = (a.x * b.x + a.y * b.y) + a.z * b.z;
    return d;
}

float exactCross(float a, float b, float c, float d) {
    precise float e = a * b - c * d;
    return e;
}

vec3 exactCross3(vec3 a, vec3 b) {
    return vec3(exactCross(a.y, b.z, a.z, b.y), exactCross(a.z, b.x, a.x, b.z),
                exactCross(a.x, b.y, a.y, b.x));
}

float lengthExact(vec3 v) { return sqrtExact(exactDot(v, v)); }

vec3 normalizedExact(vec3 v) {
    float l = lengthExact(v);
    if (l == 0.0)
        return vec3(0.0);
    return vec3(divExact(v.x, l), divExact(v.y, l), divExact(v.z, l));
}

float apartExact(vec3 a, vec3 b) {
    precise vec3 d = a - b;
    return lengthExact(d);
}

float lerpExact(float a, float b, float t) {
    precise float r = a + (b - a) * t;
    return r;
}

vec3 vlerpExact(vec3 a, vec3 b, float t) {
    return vec3(lerpExact(a.x, b.x, t), lerpExact(a.y, b.y, t), lerpExact(a.z, b.z, t));
}

vec3 keepLength(vec3 prev, vec3 p, float wanted) {
    precise vec3 d = p - prev;
    float l = lengthExact(d);
    if (!(l > 0.0))
        return p;
    float k = divExact(wanted, l);
    precise vec3 r = prev + d * k;
    return r;
}

vec2 closestBarycentric(vec3 p, vec3 a, vec3 b, vec3 c) {
    precise vec3 ab = b - a;
    precise vec3 ac = c - a;
    precise vec3 ap = p - a;
    float d1 = exactDot(ab, ap);
    float d2 = exactDot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0)
        return vec2(0.0, 0.0);
    precise vec3 bp = p - b;
    float d3 = exactDot(ab, bp);
    float d4 = exactDot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
        return vec2(1.0, 0.0);
    float vc = exactCross(d1, d4, d3, d2);
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
        precise float den = d1 - d3;
        return vec2(divExact(d1, den), 0.0);
    }
    precise vec3 cp = p - c;
    float d5 = exactDot(ab, cp);
    float d6 = exactDot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
        return vec2(0.0, 1.0);
    float vb = exactCross(d5, d2, d1, d6);
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
        precise float den = d2 - d6;
        return vec2(0.0, divExact(d2, den));
    }
    float va = exactCross(d3, d6, d5, d4);
    precise float e43 = d4 - d3;
    precise float e56 = d5 - d6;
    if (va <= 0.0 && e43 >= 0.0 && e56 >= 0.0) {
        precise float den = e43 + e56;
        float q = divExact(e43, den);
        precise float u = 1.0 - q;
        return vec2(u, q);
    }
    precise float sum = (va + vb) + vc;
    float q = divExact(1.0, sum);
    precise float u = vb * q;
    precise float v = vc * q;
    return vec2(u, v);
}

// ---- vectors and rotations ----

vec3 normalized(vec3 v) {
    float l = len3(v);
    return l > 0.0 ? v / l : vec3(0.0);
}

vec3 anyPerpendicular(vec3 v) {
    vec3 a = abs(v);
    vec3 axis;
    if (a.x <= a.y && a.x <= a.z)
        axis = vec3(1.0, 0.0, 0.0);
    else if (a.y <= a.z)
        axis = vec3(0.0, 1.0, 0.0);
    else
        axis = vec3(0.0, 0.0, 1.0);
    return normalized(cross(v, axis));
}

vec3 twistAbout(vec3 n, vec3 x, float angle) {
    float c = cos(angle);
    return x * c + cross(n, x) * sin(angle) + n * (dot(n, x) * (1.0 - c));
}

vec3 turnBy(uint kind, vec3 k, float c, float invTurn, vec3 o) {
    if (kind == 0u)
        return o;
    if (kind == 1u)
        return 2.0 * k * dot(k, o) - o;
    return o * c + cross(k, o) + k * (dot(k, o) * invTurn);
}

vec4 turnAboutAxis(vec3 axis, float angle) {
    return vec4(axis * sin(angle * 0.5), cos(angle * 0.5));
}

vec3 turnApplied(vec4 q, vec3 p) {
    vec3 t = cross(q.xyz, p);
    return p + 2.0 * q.w * t + 2.0 * cross(q.xyz, t);
}

vec4 turnThen(vec4 a, vec4 next) {
    vec4 r = vec4(a.xyz * next.w + next.xyz * a.w + cross(next.xyz, a.xyz),
                  next.w * a.w - dot(next.xyz, a.xyz));
    return r / sqrt(dot(r, r));
}

float tieAtan(float x) {
    float sign = x < 0.0 ? -1.0 : 1.0;
    float a = abs(x);
    float y = 0.0;
    if (a > 2.41421366) {
        a = -1.0 / a;
        y = 1.57079637;
    } else if (a > 0.414213568) {
        a = (a - 1.0) / (a + 1.0);
        y = 0.785398185;
    }
    float z = a * a;
    return sign * (y + ((((0.0805374458 * z - 0.138776854) * z + 0.199777111) * z - 0.333329499) *
                            z * a + a));
}

float tieAtan2(float y, float x) {
    if (x == 0.0)
        return y > 0.0 ? 1.57079637 : (y < 0.0 ? -1.57079637 : 0.0);
    float a = tieAtan(y / x);
    if (x > 0.0)
        return a;
    return y < 0.0 ? a - 3.14159274 : a + 3.14159274;
}

// ---- 64-bit hashing on (low word, high word) pairs and gradient noise ----

uint mulHi(uint a, uint b) {
    uint a0 = a & 0xffffu;
    uint a1 = a >> 16;
    uint b0 = b & 0xffffu;
    uint b1 = b >> 16;
    uint p01 = a0 * b1;
    uint p10 = a1 * b0;
    uint mid = ((a0 * b0) >> 16) + (p01 & 0xffffu) + (p10 & 0xffffu);
    return a1 * b1 + (p01 >> 16) + (p10 >> 16) + (mid >> 16);
}

uvec2 mul64(uvec2 a, uvec2 b) { return uvec2(a.x * b.x, mulHi(a.x, b.x) + a.x * b.y + a.y * b.x); }

uint lo32(uvec2 a) { return a.x; }
uint hi32(uvec2 a) { return a.y; }

uvec2 shr64(uvec2 a, uint n) {
    if (n == 0u)
        return a;
    if (n >= 32u)
        return uvec2(a.y >> (n - 32u), 0u);
    return uvec2((a.x >> n) | (a.y << (32u - n)), a.y >> n);
}

uvec2 fromLattice(int i) { return uvec2(uint(i), i < 0 ? 0xffffffffu : 0u); }

uvec2 octaveSeed(uint o) {
    uvec4 e = gOctaveSeeds[o / 2u];
    return (o & 1u) == 0u ? e.xy : e.zw;
}

uvec2 cornerHashXY(uvec2 seed, int ix, int iy) {
    return seed ^ mul64(fromLattice(ix), uvec2(0x85EBCA87u, 0x9E3779B1u)) ^
           mul64(fromLattice(iy), uvec2(0x27D4EB4Fu, 0xC2B2AE3Du));
}

uvec2 cornerHashZ(uvec2 xy, int iz) {
    uvec2 h = xy ^ mul64(fromLattice(iz), uvec2(0x9E3779F9u, 0x165667B1u));
    h = mul64(h ^ shr64(h, 29u), uvec2(0x1CE4E5B9u, 0xBF58476Du));
    return h ^ shr64(h, 32u);
}

uint gradientBits(uvec2 h, uint k) {
    if (k == 0u)
        return h.x & 0xffffu;
    if (k == 1u)
        return h.x >> 16;
    return h.y & 0xffffu;
}

const vec3 kGradients[12] = vec3[12](
    vec3(1.0, 1.0, 0.0), vec3(-1.0, 1.0, 0.0), vec3(1.0, -1.0, 0.0), vec3(-1.0, -1.0, 0.0),
    vec3(1.0, 0.0, 1.0), vec3(-1.0, 0.0, 1.0), vec3(1.0, 0.0, -1.0), vec3(-1.0, 0.0, -1.0),
    vec3(0.0, 1.0, 1.0), vec3(0.0, -1.0, 1.0), vec3(0.0, 1.0, -1.0), vec3(0.0, -1.0, -1.0));

vec3 gradientOf(uvec2 h, uint k) { return kGradients[gradientBits(h, k) % 12u]; }

vec3 mix3(vec3 a, vec3 b, float t) { return a + (b - a) * t; }

vec3 latticeNoise(vec3 q, uvec2 seed, uint channels) {
    vec3 fl = floor(q);
    ivec3 i = ivec3(fl);
    vec3 d = q - fl;
    vec3 corner[8];
    for (uint c = 0u; c < 8u; ++c) {
        ivec3 o = ivec3(int(c & 1u), int((c >> 1) & 1u), int((c >> 2) & 1u));
        uvec2 h = cornerHashZ(cornerHashXY(seed, i.x + o.x, i.y + o.y), i.z + o.z);
        vec3 rel = d - vec3(o);
        vec3 v = vec3(0.0);
        for (uint k = 0u; k < channels && k < 3u; ++k)
            v[k] = dot(gradientOf(h, k), rel);
        corner[c] = v;
    }
    float wx = fade(d.x);
    float wy = fade(d.y);
    float wz = fade(d.z);
    vec3 x0 = mix3(corner[0], corner[1], wx);
    vec3 x1 = mix3(corner[2], corner[3], wx);
    vec3 x2 = mix3(corner[4], corner[5], wx);
    vec3 x3 = mix3(corner[6], corner[7], wx);
    return mix3(mix3(x0, x1, wy), mix3(x2, x3, wy), wz);
}

float octaveWeightAt(float cells, float spacing) {
    return spacing > 0.0 ? 1.0 - smoothstepStd(0.5, 1.0, cells) : 1.0;
}

vec3 vectorNoise(vec3 p, float spacing) {
    vec3 q = p;
    float amplitude = 1.0;
    float norm = 0.0;
    vec3 sum = vec3(0.0);
    float cells = spacing;
    for (uint o = 0u; o < gFlag.x; ++o) {
        float weight = octaveWeightAt(cells, spacing);
        cells *= 2.0;
        if (weight != 0.0)
            sum += latticeNoise(q, octaveSeed(o), 3u) * amplitude * weight;
        norm += amplitude;
        amplitude *= 0.5;
        q *= 2.0;
    }
    return sum / norm;
}

// ---- Interpolate's per-strand binding header ----

uvec3 bindHeader(uint s, out float nearest2) {
    uint h = gAux0[2u * s];
    nearest2 = uintBitsToFloat(gAux0[2u * s + 1u]);
    return uvec3(h >> 6, h & 31u, (h >> 5) & 1u);
}

// ---- Noise and NoisePoints: the displacement of one point ----

// The amplitude at point i of strand s (n points, global point p): 0 when the strand's draw
// lies outside the fraction.
float noiseAmplitude(uint s, uint i, uint n, uint p, float draw) {
    float fraction = fieldAt(1u, gValue.z, s, 0u);
    if (fraction < 1.0 && draw >= fraction)
        return 0.0;
    return fieldAt(0u, gValue.x, s, p) * rampAlong(i, n);
}

vec3 kinkKnot(vec3 base, float k) { return vectorNoise(base + vec3(0.0, 0.0, k * 1.618034), 0.0); }

vec3 kinkAt(vec3 base, float u) {
    float k = floor(u);
    vec3 below = kinkKnot(base, k);
    return below + (kinkKnot(base, k + 1.0) - below) * (u - k);
}

// The point spacing in noise space of a strand of n >= 2 points from begin.
float noiseSpacing(uint begin, uint n) {
    float perSegment = gValue.y / float(n - 1u);
    return gFlag.y != 0u ? strandLength(begin, n) * perSegment : perSegment;
}

// Point i (> 0) of strand s at v, with the strand's record and noiseSpacing; not for a node
// both world and kinky, whose knots follow the arc length.
vec3 noiseAt(uint s, uint i, uint n, uint p, vec3 v, vec4 record, float spacing) {
    float a = noiseAmplitude(s, i, n, p, record.w);
    if (a == 0.0)
        return v;
    float t = paramAt(i, n);
    if (gFlag.z != 0u)
        return v + kinkAt(record.xyz, t * gValue.y) * a;
    vec3 q = gFlag.y != 0u ? v * gValue.y : record.xyz + vec3(0.0, 0.0, t * gValue.y);
    return v + vectorNoise(q, spacing) * a;
}

// ---- exactly rounded turns, in the operation order of the CPU's rotations ----

// Any component set, NaN included: the CPU's test for a usable direction.
bool hasLength(vec3 v) { return v.x != 0.0 || v.y != 0.0 || v.z != 0.0; }

vec3 normalizedOrZero(vec3 v) {
    float l = lengthExact(v);
    if (!(l > 0.0))
        return vec3(0.0);
    return vec3(divExact(v.x, l), divExact(v.y, l), divExact(v.z, l));
}

vec3 anyPerpendicularExact(vec3 v) {
    vec3 a = abs(v);
    vec3 axis = vec3(0.0, 0.0, 1.0);
    if (a.x <= a.y && a.x <= a.z)
        axis = vec3(1.0, 0.0, 0.0);
    else if (a.y <= a.z)
        axis = vec3(0.0, 1.0, 0.0);
    return normalizedOrZero(exactCross3(v, axis));
}

// turnBy with every product and sum rounded once, in the written order.
vec3 turnByExact(uint kind, vec3 k, float c, float invTurn, vec3 o) {
    if (kind == 0u)
        return o;
    if (kind == 1u) {
        precise float twice = 2.0 * exactDot(k, o);
        precise vec3 flipped = k * twice - o;
        return flipped;
    }
    precise float along = exactDot(k, o) * invTurn;
    precise vec3 turned = (o * c + exactCross3(k, o)) + k * along;
    return turned;
}

// The cosine and sine of an angle as the CPU's frames take them: in double precision, rounded
// to float once (fdlibm's kernels after a three-part reduction by pi / 2).
vec2 angleCosSin(float angle) {
    precise double x = double(angle);
    double n = floor(x * 6.36619772367581382433e-01lf + 0.5);
    precise double r = ((x - n * 1.57079632673412561417e+00lf) -
                        n * 6.07710050630396597660e-11lf) -
                       n * 2.02226624871116645580e-21lf;
    precise double z = r * r;
    precise double s =
        r + (z * r) * (-1.66666666666666324348e-01lf +
                       z * (8.33333333332248946124e-03lf +
                            z * (-1.98412698298579493134e-04lf +
                                 z * (2.75573137070700676789e-06lf +
                                      z * (-2.50507602534068634195e-08lf +
                                           z * 1.58969099521155010221e-10lf)))));
    precise double q =
        z * (4.16666666666666019037e-02lf +
             z * (-1.38888888888741095749e-03lf +
                  z * (2.48015872894767294178e-05lf +
                       z * (-2.75573143513906633035e-07lf +
                            z * (2.08757232129817482790e-09lf + z * -1.13596475577881948265e-11lf)))));
    precise double hz = 0.5 * z;
    precise double w = 1.0 - hz;
    precise double c = w + (((1.0 - w) - hz) + z * q);
    int quadrant = int(n - 4.0 * floor(n * 0.25));
    if (quadrant == 0)
        return vec2(float(c), float(s));
    if (quadrant == 1)
        return vec2(float(-s), float(c));
    if (quadrant == 2)
        return vec2(float(-c), float(-s));
    return vec2(float(s), float(-c));
}

// The columns of the turn from `from` onto `to` (kind, k, c, invTurn as for turnByExact)
// followed by a twist of `angle` about `to`: column j is unit axis j turned, then twisted.
void twistColumns(uint kind, vec3 k, float c, float invTurn, vec3 to, float angle,
                  out vec3 column0, out vec3 column1, out vec3 column2) {
    vec2 trig = angleCosSin(angle);
    precise float keep = 1.0 - trig.x;
    vec3 columns[3];
    for (uint j = 0u; j < 3u; ++j) {
        vec3 axis = vec3(j == 0u ? 1.0 : 0.0, j == 1u ? 1.0 : 0.0, j == 2u ? 1.0 : 0.0);
        vec3 w = turnByExact(kind, k, c, invTurn, axis);
        precise vec3 twisted =
            (w * trig.x + exactCross3(to, w) * trig.y) + to * (exactDot(to, w) * keep);
        columns[j] = twisted;
    }
    column0 = columns[0];
    column1 = columns[1];
    column2 = columns[2];
}

vec3 columnsApplied(vec3 column0, vec3 column1, vec3 column2, vec3 v) {
    precise vec3 r = (column0 * v.x + column1 * v.y) + column2 * v.z;
    return r;
}

// ---- Interpolate's influence, shared by Interpolate and Clearance ----

// The guides' weight on a strand whose nearest guide root lies sqrt(nearest2) away, with the
// limit in gValue.x and the falloff in gRamp: 1 without a limit, fading by the falloff to 0 at
// the limit and always over its last twentieth. The CPU's clamps, NaN included.
float interpolateInfluence(float nearest2) {
    float limit = gValue.x;
    if (!(limit > 0.0))
        return 1.0;
    float t = divExact(sqrtExact(nearest2), limit);
    if (!(t < 1.0))
        return 0.0;
    float ramp = rampAt(t);
    float clamped = ramp < 0.0 ? 0.0 : (1.0 < ramp ? 1.0 : ramp);
    precise float fade = 20.0 * (1.0 - t);
    precise float influence = clamped * (1.0 < fade ? 1.0 : fade);
    return influence;
}

// ---- output, width and blend kernels ----

vec3 loadAux0Point(uint p) {
    return vec3(uintBitsToFloat(gAux0[3u * p]), uintBitsToFloat(gAux0[3u * p + 1u]),
                uintBitsToFloat(gAux0[3u * p + 2u]));
}

// The central difference at point k of a strand, one-sided at its ends.
vec3 strandDifference(uint begin, uint n, uint k) {
    return loadPoint(begin + min(k + 1u, n - 1u)) - loadPoint(begin + (k == 0u ? 0u : k - 1u));
}

// The root normal of strand s: the xyz of its record in the block starting at record gTable.y.
vec3 rootNormalOf(uint s) {
    uint w = 4u * (gTable.y + s);
    return uintBitsToFloat(uvec3(gStrandData[w], gStrandData[w + 1u], gStrandData[w + 2u]));
}

struct LineFrame {
    vec3 normal;
    vec3 tangent;
    vec3 side;
};

// The line frame of a point of an n-point strand whose central difference is d.
LineFrame lineFrame(vec3 d, uint n, vec3 up) {
    LineFrame f;
    if (n <= 1u) {
        f.tangent = up;
        f.normal = normalized(anyPerpendicular(up));
        f.side = cross(f.tangent, f.normal);
        return f;
    }
    f.tangent = normalized(d);
    vec3 side = cross(f.tangent, up);
    if (len3(side) < 0.0001)
        side = anyPerpendicular(f.tangent);
    f.side = normalized(side);
    vec3 normal = up - f.tangent * (0.5 * dot(up, f.tangent));
    f.normal = len3(normal) > 0.0001 ? normalized(normal) : up;
    return f;
}

void storeLineFrame(uint p, LineFrame f) {
    storePoint(p, f.normal);
    storePoint2(p, f.tangent);
    storePoint3(p, f.side);
}

// Texels 2p and 2p + 1 of point p of strand s, at `point` with central difference d, row by row
// at gFlag.x texels a row.
void storePointTexels(uint s, uint p, vec3 point, vec3 d) {
    float l = len3(d);
    vec3 tangent = l > 1e-12 ? d / l : vec3(0.0, 1.0, 0.0);
    uint t = 2u * p;
    imageStore(gOutTexture, ivec2(int(t % gFlag.x), int(t / gFlag.x)), vec4(point, float(s)));
    t += 1u;
    imageStore(gOutTexture, ivec2(int(t % gFlag.x), int(t / gFlag.x)),
               vec4(tangent, uintBitsToFloat(gAux0[p])));
}

// A strand's points in order with their neighbours, each loaded once: `before` and `after`
// are the points the central difference at `here` takes (the point itself at the ends).
struct StrandWindow {
    vec3 before;
    vec3 here;
    vec3 after;
};

StrandWindow windowStart(uint begin) {
    StrandWindow w;
    w.before = loadPoint(begin);
    w.here = w.before;
    w.after = w.before;
    return w;
}

// Moves the window onto point k of the strand (k = 0, 1, ... in turn).
void windowAt(inout StrandWindow w, uint begin, uint n, uint k) {
    if (k > 0u) {
        w.before = w.here;
        w.here = w.after;
    }
    w.after = k + 1u < n ? loadPoint(begin + k + 1u) : w.here;
}

// The Width node's factor of strand s from its random record.
float widthVary(uint s) { return gValue.y > 0.0 ? 1.0 + gValue.y * strandData(s).x : 1.0; }

// The width of point k (global p) of strand s, `along` the strand's arc length `total`.
float widthAt(uint s, uint p, uint k, uint n, float along, float total, float vary) {
    float t = total > 1e-12 ? along / total : paramAt(k, n);
    float width = fieldAt(0u, gValue.x, s, fieldPerPoint(0u) ? p : 0u);
    return width * vary * rampAt(t);
}

// Point i (global p) of strand s moved from gIn toward gAux0 by the mix times the profile.
vec3 blendAt(uint s, uint i, uint n, uint p) {
    float mix = clamp01(fieldAt(0u, gValue.x, s, fieldPerPoint(0u) ? p : 0u));
    vec3 a = loadPoint(p);
    // The weight first, as the CPU node forms it.
    return a + (loadAux0Point(p) - a) * (rampAlong(i, n) * mix);
}

// ---- root frames, exact angles, Hermite centre lines and frames along them ----
// (Bend, Direction, Transform and Displace; Curl, CurlAxes and TwistAxes.)

const float kPi = 3.14159274;
const float kHalfPi = 1.57079637;
const float kTwoPi = 6.2831855;
const float kRadiansPerDegree = 0.0174532924;

// For v >= 0.
float atanAccurate(float v) { return tieAtan(v); }

float acosAccurate(float c) {
    c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
    float sine = sqrt((1.0 - c) * (1.0 + c));
    float a = abs(c);
    float r = 0.0;
    if (sine > a)
        r = kHalfPi - atanAccurate(a / sine);
    else if (a > 0.0)
        r = atanAccurate(sine / a);
    return c < 0.0 ? kPi - r : r;
}

// Part 0 (normal, on-scalp flag) or part 1 (texture U direction, 0) of strand s's root frame
// in gAux0.
vec4 rootFrameOf(uint s, uint part) {
    uint w = 8u * s + 4u * part;
    return uintBitsToFloat(uvec4(gAux0[w], gAux0[w + 1u], gAux0[w + 2u], gAux0[w + 3u]));
}

vec3 firstDirectionIn(uint begin, uint n) {
    if (n == 0u)
        return vec3(0.0);
    vec3 p0 = loadPoint(begin);
    for (uint k = 1u; k < n; ++k) {
        vec3 d = loadPoint(begin + k) - p0;
        float l = len3(d);
        if (l > 1e-12)
            return d / l;
    }
    return vec3(0.0);
}

struct RootAxes {
    vec3 t;
    vec3 n;
    vec3 b;
    bool onScalp;
};

RootAxes rootAxesOf(uint s, uint begin, uint n, vec3 reference, bool byUV) {
    vec4 normal = rootFrameOf(s, 0u);
    RootAxes axes;
    axes.onScalp = normal.w != 0.0;
    axes.n = axes.onScalp ? normalized(normal.xyz) : firstDirectionIn(begin, n);
    if (len3(axes.n) < 0.5)
        axes.n = vec3(0.0, 1.0, 0.0);
    vec3 t = vec3(0.0);
    if (byUV && axes.onScalp) {
        vec3 u = rootFrameOf(s, 1u).xyz;
        t = u - axes.n * dot(axes.n, u);
    }
    if (!(len3(t) > 1e-6))
        t = reference - axes.n * dot(axes.n, reference);
    if (!(len3(t) > 1e-6))
        t = anyPerpendicular(axes.n);
    axes.t = normalized(t);
    axes.b = cross(axes.t, axes.n);
    return axes;
}

// The curve and frame helpers below run exactly rounded (exact true: the CPU Curl's
// operations one for one, for clump axes bit for bit) or with the GPU's own division and
// square root (exact false: a strand's own axis past its first frame).

float quotientOf(float a, float b, bool exact) { return exact ? divExact(a, b) : a / b; }

float lengthOf(vec3 v, bool exact) { return exact ? lengthExact(v) : len3(v); }

vec3 divideBy(vec3 v, float d, bool exact) {
    return vec3(quotientOf(v.x, d, exact), quotientOf(v.y, d, exact), quotientOf(v.z, d, exact));
}

// v divided by its length when that is above 0, else the zero vector.
vec3 unitOf(vec3 v, bool exact) {
    float l = lengthOf(v, exact);
    return l > 0.0 ? divideBy(v, l, exact) : vec3(0.0);
}

// anyPerpendicular, its cross product exactly rounded when asked.
vec3 anyPerpendicularOf(vec3 v, bool exact) {
    if (!exact)
        return anyPerpendicular(v);
    vec3 a = abs(v);
    vec3 axis;
    if (a.x <= a.y && a.x <= a.z)
        axis = vec3(1.0, 0.0, 0.0);
    else if (a.y <= a.z)
        axis = vec3(0.0, 1.0, 0.0);
    else
        axis = vec3(0.0, 0.0, 1.0);
    return unitOf(exactCross3(v, axis), true);
}

// The unit chord from a to b and its length h; zero for h = 0.
vec3 secantOf(vec3 a, vec3 b, out float h, bool exact) {
    precise vec3 d = b - a;
    h = lengthOf(d, exact);
    return h > 0.0 ? divideBy(d, h, exact) : vec3(0.0);
}

const uint kSlopeStart = 0u;
const uint kSlopeInside = 1u;
const uint kSlopeEnd = 2u;

// The curve's slope where secant s0 (length h0) meets secant s1 (length h1): at the first
// point (start), the middle one (inside) or the last one (end) of the three.
vec3 slopeOf(vec3 s0, float h0, vec3 s1, float h1, uint form, bool exact) {
    precise float w = h0 + h1;
    if (form == kSlopeInside) {
        precise vec3 m = s0 * h1 + s1 * h0;
        return w > 0.0 ? divideBy(m, w, exact) : vec3(0.0);
    }
    vec3 near = form == kSlopeStart ? s0 : s1;
    vec3 far = form == kSlopeStart ? s1 : s0;
    if (!(w > 0.0))
        return near;
    float share = quotientOf(form == kSlopeStart ? h0 : h1, w, exact);
    precise vec3 r = near + (near - far) * share;
    return r;
}

// One cubic Hermite segment: its end points, their slopes and its chord length.
struct CurveSegment {
    vec3 p0;
    vec3 p1;
    vec3 d0;
    vec3 d1;
    float h;
};

// Neither needs a division or a root: one form serves both.
vec3 hermitePoint(CurveSegment c, float u) {
    precise float a = ((3.0 - 2.0 * u) * u) * u;
    precise float b = ((c.h * u) * (1.0 - u)) * (1.0 - u);
    precise float e = ((c.h * u) * u) * (u - 1.0);
    precise vec3 r = ((c.p0 + (c.p1 - c.p0) * a) + c.d0 * b) + c.d1 * e;
    return r;
}

vec3 hermiteSlope(CurveSegment c, float u) {
    precise float a = (6.0 * u) * (1.0 - u);
    precise float b = (c.h * (1.0 - 3.0 * u)) * (1.0 - u);
    precise float e = (c.h * (3.0 * u - 2.0)) * u;
    precise vec3 r = ((c.p1 - c.p0) * a + c.d0 * b) + c.d1 * e;
    return r;
}

// The segment's length from 0 to u by two-point Gauss-Legendre.
float hermiteArc(CurveSegment c, float u, bool exact) {
    precise float near = 0.21132487 * u;
    precise float far = 0.7886751 * u;
    float a = lengthOf(hermiteSlope(c, near), exact);
    float b = lengthOf(hermiteSlope(c, far), exact);
    precise float r = ((a + b) * u) * 0.5;
    return r;
}

// The segment that x (in segments) falls in on a curve of last + 1 points: 0 below 1 and for
// NaN, last - 1 from there on.
uint curveSegmentOf(float x, uint last) {
    if (!(x >= 1.0))
        return 0u;
    return x >= float(last - 1u) ? last - 1u : uint(x);
}

// A strand's centre line at parameter t: the origin without points, its one point, an input
// point where t lands on one, else the Hermite segment there, whose end slopes come from the
// secants beside them.
vec3 strandCurvePoint(uint begin, uint n, float t, bool exact) {
    if (n == 0u)
        return vec3(0.0);
    if (n == 1u)
        return loadPoint(begin);
    precise float x = float(n - 1u) * t;
    uint j = curveSegmentOf(x, n - 1u);
    precise float u = x - float(j);
    if (u == 0.0)
        return loadPoint(begin + j);
    CurveSegment c;
    c.p0 = loadPoint(begin + j);
    c.p1 = loadPoint(begin + j + 1u);
    vec3 mid = secantOf(c.p0, c.p1, c.h, exact);
    if (n == 2u) {
        c.d0 = mid;
        c.d1 = mid;
        return hermitePoint(c, u);
    }
    float hb, ha;
    vec3 before = j > 0u ? secantOf(loadPoint(begin + j - 1u), c.p0, hb, exact) : vec3(0.0);
    vec3 after = j + 2u < n ? secantOf(c.p1, loadPoint(begin + j + 2u), ha, exact) : vec3(0.0);
    c.d0 = j == 0u ? slopeOf(mid, c.h, after, ha, kSlopeStart, exact)
                   : slopeOf(before, hb, mid, c.h, kSlopeInside, exact);
    c.d1 = j + 2u == n ? slopeOf(before, hb, mid, c.h, kSlopeEnd, exact)
                       : slopeOf(mid, c.h, after, ha, kSlopeInside, exact);
    return hermitePoint(c, u);
}

struct CurveFrame {
    vec3 t;
    vec3 n;
    vec3 b;
};

// The frame carried over the chord e1 to a place whose unit tangent is t1, by double
// reflection: kept over a chord shorter than 1e-6.
CurveFrame frameTransport(CurveFrame f, vec3 e1, vec3 t1, bool exact) {
    float c1 = exactDot(e1, e1);
    if (c1 < 1e-12)
        return f;
    float twice1 = quotientOf(2.0, c1, exact);
    precise float alongT = twice1 * exactDot(e1, f.t);
    precise vec3 tl = f.t - e1 * alongT;
    precise float alongN = twice1 * exactDot(e1, f.n);
    precise vec3 nl = f.n - e1 * alongN;
    precise vec3 e2 = t1 - tl;
    float c2 = exactDot(e2, e2);
    precise vec3 reflected = nl;
    if (c2 >= 1e-12) {
        precise float along2 = quotientOf(2.0, c2, exact) * exactDot(e2, nl);
        reflected = nl - e2 * along2;
    }
    precise vec3 across = reflected - t1 * exactDot(reflected, t1);
    float l = lengthOf(across, exact);
    CurveFrame r;
    r.t = t1;
    r.n = l > 0.0 ? divideBy(across, l, exact) : anyPerpendicularOf(t1, exact);
    r.b = exactCross3(t1, r.n);
    return r;
}

// The first frame about the slope at `start`, exactly rounded: its normal `normal0` taken off
// the direction from start to `leaveEnd` and made perpendicular to the tangent, when enough of
// it is left (a strand along its root normal sits near these thresholds).
CurveFrame firstCurveFrame(vec3 slope0, vec3 start, vec3 leaveEnd, vec3 normal0) {
    CurveFrame f;
    f.t = lengthExact(slope0) > 0.0 ? unitOf(slope0, true) : vec3(0.0, 0.0, 1.0);
    precise vec3 chord = leaveEnd - start;
    vec3 leave = lengthExact(chord) > 0.0 ? unitOf(chord, true) : f.t;
    f.n = anyPerpendicularOf(f.t, true);
    precise vec3 q = normal0 - leave * exactDot(normal0, leave);
    if (exactDot(q, q) > 1e-8) {
        vec3 seed = divideBy(q, lengthExact(q), true);
        precise vec3 across = seed - f.t * exactDot(seed, f.t);
        if (exactDot(across, across) > 1e-8)
            f.n = divideBy(across, lengthExact(across), true);
    }
    f.b = exactCross3(f.t, f.n);
    return f;
}

// ---- Curl's spacing noise, turns and spaced lengths (Curl, CurlAxes) ----

uint curlHash(uint x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

uint curlSpacingKey(vec4 r) {
    uvec4 b = floatBitsToUint(r);
    return curlHash(b.x ^ curlHash(b.y ^ curlHash(b.z ^ curlHash(b.w ^ 0x05BAC1E5u))));
}

float curlLattice(uint key, int i) {
    return float(curlHash(key ^ curlHash(uint(i))) >> 8) * 1.1920929e-7 - 1.0;
}

float curlOctaveTurns(uint key, float x) {
    float cell = floor(x);
    int i = int(cell);
    float v0 = curlLattice(key, i);
    return 0.26666668 * (v0 + (curlLattice(key, i + 1) - v0) * fade(x - cell) - curlLattice(key, 0));
}

float curlOctaveRate(uint key, float x) {
    float cell = floor(x);
    int i = int(cell);
    float u = x - cell;
    float bump = u * (1.0 - u);
    return 8.0 * (curlLattice(key, i + 1) - curlLattice(key, i)) * bump * bump;
}

// Smooth random turns over x turns (0 at x = 0), and their rate along x.
float curlSpacingTurns(uint key, float x) {
    return 1.2 * curlOctaveTurns(key ^ 0x9E3779B9u, x / 2.0) +
           0.5 * curlOctaveTurns(key ^ 0x85EBCA6Bu, x / 1.25);
}

float curlSpacingRate(uint key, float x) {
    return 0.6 * curlOctaveRate(key ^ 0x9E3779B9u, x / 2.0) +
           0.4 * curlOctaveRate(key ^ 0x85EBCA6Bu, x / 1.25);
}

float curlSign(float f) { return f < 0.0 ? -1.0 : 1.0; }

// The turns at turn-arc w for frequency f, with gValue2.x of spacing randomness.
float curlTurns(float f, float w, uint key) {
    float turns = f * w;
    if (gValue2.x > 0.0)
        turns += curlSign(f) * gValue2.x * curlSpacingTurns(key, abs(f) * w);
    return turns;
}

// The frequency profile (ramp 2) at v, never below 0; 1 when gFlag2.x says it is flat.
float curlProfileAt(float v) { return gFlag2.x != 0u ? max(rampAtOf(gRamp2, v), 0.0) : 1.0; }

float curlSpacedSpeed(CurveSegment c, uint k, float last, float v, vec2 stretch, bool exact) {
    float speed = lengthOf(hermiteSlope(c, v), exact) * curlProfileAt((float(k) + v) / last);
    if (stretch.x > 0.0)
        speed /= stretch.x + (stretch.y - stretch.x) * v;
    return speed;
}

float curlSpacedPiece(CurveSegment c, uint k, float last, float from, float to, vec2 stretch,
                      bool exact) {
    float span = to - from;
    return (curlSpacedSpeed(c, k, last, from + 0.7886751 * span, stretch, exact) +
            curlSpacedSpeed(c, k, last, from + 0.21132487 * span, stretch, exact)) *
           span * 0.5;
}

// The length from 0 to u along segment k of a curve of `samples` samples, its speed times
// the frequency profile and divided by the stretch a + (b - a) v when a > 0 (stretch = (a, b)),
// summed piecewise between the profile's keys.
float curlSpacedArc(CurveSegment c, uint k, uint samples, float u, vec2 stretch, bool exact) {
    float last = float(samples - 1u);
    float sum = 0.0;
    float from = 0.0;
    for (uint key = 0u; gFlag2.x != 0u && key < gRamp2.x; ++key) {
        float at = rampKeyOf(gRamp2, 0u, key) * last - float(k);
        if (at > from && at < u) {
            sum += curlSpacedPiece(c, k, last, from, at, stretch, exact);
            from = at;
        }
    }
    return sum + curlSpacedPiece(c, k, last, from, u, stretch, exact);
}

// Where a walk along a curl axis stands at a sample: its frame, arc length and turn-arc (the
// length the turns count: spaced by the frequency profile or the hang stretch, else the arc).
struct AxisWalk {
    CurveFrame frame;
    float arc;
    float turnArc;
};

AxisWalk axisWalkStart(CurveFrame first) {
    AxisWalk w;
    w.frame = first;
    w.arc = 0.0;
    w.turnArc = 0.0;
    return w;
}

CurveSegment sampleSegment(vec3 p0, vec3 p1, vec3 d0, vec3 d1, bool exact) {
    CurveSegment c;
    c.p0 = p0;
    c.p1 = p1;
    c.d0 = d0;
    c.d1 = d1;
    precise vec3 chord = p1 - p0;
    c.h = lengthOf(chord, exact);
    return c;
}

// On from sample k to k + 1 over segment c of a curve of `samples` samples.
void axisWalkStep(inout AxisWalk w, CurveSegment c, uint k, uint samples, bool spaced,
                  vec2 stretch, bool exact) {
    vec3 tangent = lengthOf(c.d1, exact) > 0.0 ? unitOf(c.d1, exact) : w.frame.t;
    precise vec3 chord = c.p1 - c.p0;
    w.frame = frameTransport(w.frame, chord, tangent, exact);
    precise float arc = w.arc + hermiteArc(c, 1.0, exact);
    w.turnArc = spaced ? w.turnArc + curlSpacedArc(c, k, samples, 1.0, stretch, exact) : arc;
    w.arc = arc;
}

// The hang stretch at each of the m samples p (slopes d) of a curl axis whose first frame is
// `first`, for the hang weight gValue2.y along gFlag2.yzw: each sample's share along the hang
// direction, smoothed twice, times the turns hanging below it (frequency f, spacing key).
void curlHangStretch(vec3 p[32], vec3 d[32], uint m, CurveFrame first, float f, uint key,
                     bool exact, out float stretch[32]) {
    vec3 hang = uintBitsToFloat(gFlag2.yzw);
    float turns[32];
    AxisWalk w = axisWalkStart(first);
    for (uint k = 0u; k < m; ++k) {
        if (k > 0u)
            axisWalkStep(w, sampleSegment(p[k - 1u], p[k], d[k - 1u], d[k], exact), k - 1u, m,
                         gFlag2.x != 0u, vec2(0.0), exact);
        stretch[k] = max(0.0, dot(hang, w.frame.t));
        turns[k] = curlTurns(f, w.turnArc, key);
    }
    for (uint pass = 0u; pass < 2u; ++pass) {
        float before[32] = stretch;
        for (uint k = 0u; k < m; ++k)
            stretch[k] = (before[k > 0u ? k - 1u : 0u] + 2.0 * before[k] +
                          before[min(k + 1u, m - 1u)]) *
                         0.25;
    }
    for (uint k = 0u; k < m; ++k)
        stretch[k] = abs(turns[m - 1u] - turns[k]) * stretch[k] * gValue2.y + 1.0;
}

// Record r of gStrandData (a block's first record plus the strand).
vec4 strandRecord(uint r) {
    uint w = 4u * r;
    return uintBitsToFloat(uvec4(gStrandData[w], gStrandData[w + 1u], gStrandData[w + 2u],
                                 gStrandData[w + 3u]));
}

// ---- four-dimensional gradient noise: looping wind runs its noise around a circle in w ----

uvec2 cornerHash4(int ix, int iy, int iz, int iw, uvec2 seed) {
    uvec2 xy = cornerHashXY(seed, ix, iy) ^ mul64(fromLattice(iw), uvec2(0x6659FD93u, 0xD6E8FEB8u));
    return cornerHashZ(xy, iz);
}

// One of 32 gradients: axis (i >> 3) is 0, the other three take -1 (bit set) or +1 from bits
// 0, 1, 2 of i in axis order. Summed in axis order; the products are exact.
float gradient4(uvec2 h, uint k, vec4 d) {
    uint i = gradientBits(h, k) & 31u;
    uint zeroAxis = i >> 3;
    vec4 g = vec4(0.0);
    uint bit = 0u;
    for (uint a = 0u; a < 4u; ++a) {
        if (a == zeroAxis)
            continue;
        g[a] = ((i >> bit) & 1u) != 0u ? -1.0 : 1.0;
        ++bit;
    }
    return ((g.x * d.x + g.y * d.y) + g.z * d.z) + g.w * d.w;
}

vec3 latticeNoise4(vec3 q, float qw, uvec2 seed, uint channels) {
    vec4 p = vec4(q, qw);
    vec4 fl = floor(p);
    ivec4 i = ivec4(fl);
    vec4 d = p - fl;
    vec3 corner[16];
    for (uint c = 0u; c < 16u; ++c) {
        ivec4 o = ivec4(int(c & 1u), int((c >> 1) & 1u), int((c >> 2) & 1u), int((c >> 3) & 1u));
        uvec2 h = cornerHash4(i.x + o.x, i.y + o.y, i.z + o.z, i.w + o.w, seed);
        vec4 rel = d - vec4(o);
        vec3 v = vec3(0.0);
        for (uint k = 0u; k < channels && k < 3u; ++k)
            v[k] = gradient4(h, k, rel);
        corner[c] = v;
    }
    float wx = fade(d.x);
    float wy = fade(d.y);
    float wz = fade(d.z);
    vec3 side[2];
    for (uint w = 0u; w < 2u; ++w) {
        uint c = 8u * w;
        vec3 x0 = mix3(corner[c], corner[c + 1u], wx);
        vec3 x1 = mix3(corner[c + 2u], corner[c + 3u], wx);
        vec3 x2 = mix3(corner[c + 4u], corner[c + 5u], wx);
        vec3 x3 = mix3(corner[c + 6u], corner[c + 7u], wx);
        side[w] = mix3(mix3(x0, x1, wy), mix3(x2, x3, wy), wz);
    }
    return mix3(side[0], side[1], fade(d.w));
}

// ---- what the three Tie kernels share ----

// The tie's affect on strand s: field slot 0 with the number in gFlag.y when flag 4 is set.
float tieAffect(uint s) {
    return (gFlag.x & 4u) != 0u ? fieldAt(0u, uintBitsToFloat(gFlag.y), s, 0u) : 1.0;
}

// Three floats from word `first` (0 or 3) of gOctaveSeeds: the tail direction set on the node
// (0-2) and the scalp's centre (3-5).
vec3 tieSeeds(uint first) {
    uint w[6] = uint[6](gOctaveSeeds[0].x, gOctaveSeeds[0].y, gOctaveSeeds[0].z,
                        gOctaveSeeds[0].w, gOctaveSeeds[1].x, gOctaveSeeds[1].y);
    return uintBitsToFloat(uvec3(w[first], w[first + 1u], w[first + 2u]));
}

// The incoming tail value of point p, bound as gAux1 (where 0, TieFrame), gOut2 (1, TieRoute)
// or gOut3 (2, TieLay).
float tieTailIn(uint where, uint p) {
    if (where == 0u)
        return uintBitsToFloat(gAux1[p]);
    return uintBitsToFloat(where == 1u ? gOut2[p] : gOut3[p]);
}

// Where an earlier tie's tail takes over in the strand: the first point past the root whose
// incoming tail value reaches 0.5; 0 without tail values or such a point.
uint tieTailStart(uint where, uint b, uint n) {
    if ((gFlag.x & 1u) == 0u)
        return 0u;
    for (uint i = 1u; i < n; ++i) {
        if (tieTailIn(where, b + i) >= 0.5)
            return i;
    }
    return 0u;
}

// A strand of n points whose tail starts at k is laid when something is left past its start.
bool tieTied(uint s, uint n, uint k) { return n >= 2u && tieAffect(s) > 0.0 && k + 1u < n; }

// The angle of p about the pole from u1 toward u2 and its radial measure: its distance from the
// pole's line in a chained tie, else how far its direction from the origin lies off the pole.
vec2 tieMeasure(vec3 p, vec3 origin, vec3 pole, vec3 u1, vec3 u2, bool chain) {
    vec3 v = p - origin;
    float x = dot(v, u1);
    float y = dot(v, u2);
    float radial = 0.0;
    if (chain) {
        radial = sqrt(x * x + y * y);
    } else {
        vec3 direction = normalized(v);
        if (len3(direction) > 0.5)
            radial = len3(direction - pole);
    }
    return vec2(tieAtan2(y, x), radial);
}

// Frame words: 0-2 origin, 3 flags (1 some strand is tied, 2 chained), 4 pole, 8 tail axis,
// 12 u1, 16 u2, 20 e1, 24 e2, 32-95 the outline by bin; TieRoute and TieLay read it as gAux1.
vec3 tieFrameVec(uint w) { return uintBitsToFloat(uvec3(gAux1[w], gAux1[w + 1u], gAux1[w + 2u])); }
