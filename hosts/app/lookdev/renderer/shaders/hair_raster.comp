#version 440
#extension GL_GOOGLE_include_directive : require

// One thread per hair segment walks it in screen space: pass 0 sums every fragment's optical
// depth and keeps the lowest key per pixel, pass 1 records the segment that won each pixel.
#include "visibility_blocks.glsl"
#include "hair_texels.glsl"
#include "pcg3d.glsl"

layout(local_size_x = 256) in;

layout(std430, binding = 5) readonly buffer Lod {
    float lodExponent[];
} lod;

layout(binding = 6) uniform sampler2D surfaceDepth;

const float nearestW = 0.0001;
const int maxColumns = 8192;
const int maxRows = 64;

struct ScreenPoint {
    vec2 xy;
    float invW;
};

ScreenPoint screenPoint(vec4 clip) {
    vec2 ndc = clip.xy / clip.w;
    float f = ndc.y * 0.5 + 0.5;
    float y = (vis.params2.z > 0.5 ? f : 1.0 - f) * vis.target.y;
    if (vis.params.w > 0.5)
        y = vis.target.w - y;
    ScreenPoint s;
    s.xy = vec2((ndc.x * 0.5 + 0.5) * vis.target.x, y);
    s.invW = 1.0 / clip.w;
    return s;
}

float levelHash(uint strandNumber, float u, float level) {
    uint cell = uint(max(floor(u * exp2(level)), 0.0));
    return float(pcg3d(uvec3(strandNumber, cell, uint(int(level) + 64))).x) * (1.0 / 4294967296.0);
}

// A uniform number per strand and position that changes smoothly with the pixel footprint.
float stretchThreshold(uint strandNumber, float u, float perPixel) {
    float level = log2(1.0 / max(perPixel, 1e-7));
    float lo = floor(level);
    float f = level - lo;
    float x = (1.0 - f) * levelHash(strandNumber, u, lo) + f * levelHash(strandNumber, u, lo + 1.0);
    float a = min(f, 1.0 - f);
    if (a > 0.0001) {
        if (x < a)
            x = x * x / (2.0 * a * (1.0 - a));
        else if (x < 1.0 - a)
            x = (x - 0.5 * a) / (1.0 - a);
        else
            x = 1.0 - (1.0 - x) * (1.0 - x) / (2.0 * a * (1.0 - a));
    }
    return clamp(x, 1e-6, 1.0);
}

bool outsideOneSide(vec4 c0, vec4 c1) {
    return (c0.x < -c0.w && c1.x < -c1.w) || (c0.x > c0.w && c1.x > c1.w)
           || (c0.y < -c0.w && c1.y < -c1.w) || (c0.y > c0.w && c1.y > c1.w);
}

void main() {
    uint p = gl_GlobalInvocationID.y * vis.counts.y + gl_GlobalInvocationID.x;
    if (p >= vis.counts.x)
        return;
    int point = int(p);
    vec4 a0 = hairTexel(pointsTexture, 2 * point);
    if (lastPointOfStrand(point, a0))
        return;
    vec4 a1 = hairTexel(pointsTexture, 2 * point + 1);
    vec4 b0 = hairTexel(pointsTexture, 2 * point + 2);
    vec4 b1 = hairTexel(pointsTexture, 2 * point + 3);
    int strand = int(a0.w + 0.5);
    vec4 d0 = hairTexel(strandsTexture, 3 * strand);
    vec4 d1 = hairTexel(strandsTexture, 3 * strand + 1);

    float exponent = vis.params2.x > 0.5 ? lod.lodExponent[strand] : 1.0;
    if (exponent <= 0.0)
        return;

    vec4 c0 = vis.viewProj * vec4(a0.xyz, 1.0);
    vec4 c1 = vis.viewProj * vec4(b0.xyz, 1.0);
    if (c0.w < nearestW && c1.w < nearestW)
        return;
    float t0 = 0.0;
    float t1 = 1.0;
    if (c0.w < nearestW) {
        t0 = (nearestW - c0.w) / (c1.w - c0.w);
        c0 = mix(c0, c1, t0);
    } else if (c1.w < nearestW) {
        t1 = (c0.w - nearestW) / (c0.w - c1.w);
        c1 = mix(c0, c1, t1);
    }
    if (outsideOneSide(c0, c1))
        return;

    ScreenPoint s0 = screenPoint(c0);
    ScreenPoint s1 = screenPoint(c1);
    float w0 = mix(a1.w, b1.w, t0);
    float w1 = mix(a1.w, b1.w, t1);
    bool xMajor = abs(s1.xy.x - s0.xy.x) >= abs(s1.xy.y - s0.xy.y);
    vec2 start = xMajor ? s0.xy : s0.xy.yx;
    vec2 end = xMajor ? s1.xy : s1.xy.yx;
    float tStart = t0, tEnd = t1, wStart = w0, wEnd = w1, iwStart = s0.invW, iwEnd = s1.invW;
    if (end.x < start.x) {
        vec2 v = start;
        start = end;
        end = v;
        float k = tStart;
        tStart = tEnd;
        tEnd = k;
        k = wStart;
        wStart = wEnd;
        wEnd = k;
        k = iwStart;
        iwStart = iwEnd;
        iwEnd = k;
    }
    float len = end.x - start.x;
    float rowLo = vis.params.w > 0.5 ? vis.target.w - vis.target.y : 0.0;
    vec2 usableX = vec2(0.0, vis.target.x);
    vec2 usableY = vec2(rowLo, rowLo + vis.target.y);
    vec2 major = xMajor ? usableX : usableY;
    vec2 minor = xMajor ? usableY : usableX;
    int first = int(clamp(ceil(start.x - 0.5), major.x, major.y));
    int last = int(clamp(ceil(end.x - 0.5), major.x, major.y));
    last = min(last, first + maxColumns);
    if (last <= first || len < 1e-6)
        return;

    float slope = (end.y - start.y) / len;
    float secant = sqrt(1.0 + slope * slope);
    float widthScale = vis.params.y * vis.params.x;
    float opacity = vis.params.z;
    uint frameHash = vis.eyeFrame.w > 0.0 ? pcg3d(uvec3(uint(vis.eyeFrame.w), 20973u, 7u)).x : 0u;
    uint strandNumber = uint(d0.z * 16777216.0) ^ frameHash;
    float segments = max(d1.w - 1.0, 1.0);
    float perPixel = abs(t1 - t0) / segments / max(len * secant, 0.0001);
    float firstOfStrand = d0.w;
    uint rowWords = uint(vis.target.z);
    bool accumulate = vis.params2.w < 0.5;
    bool surfaces = vis.params2.y > 0.5;

    for (int i = first; i < last; ++i) {
        float a = float(i) + 0.5;
        float s = (a - start.x) / len;
        float invW = mix(iwStart, iwEnd, s);
        float t = mix(tStart, tEnd, s * iwEnd / invW);
        float depth = 1.0 / invW;
        float c = start.y + slope * (a - start.x);
        float h = 0.5 * mix(wStart, wEnd, s) * widthScale * invW * secant;
        int rowFirst = int(clamp(floor(c - h), minor.x, minor.y));
        int rowLast = int(clamp(floor(c + h), minor.x - 1.0, minor.y - 1.0));
        rowLast = min(rowLast, rowFirst + maxRows - 1);
        float u = (float(point) - firstOfStrand + t) / segments;
        float threshold = stretchThreshold(strandNumber, u, perPixel);
        uint depthBits = floatBitsToUint(depth) >> 1;
        for (int j = rowFirst; j <= rowLast; ++j) {
            float cover = clamp(min(c + h, float(j + 1)) - max(c - h, float(j)), 0.0, 1.0) * opacity;
            if (cover <= 0.0)
                continue;
            float coverage = exponent == 1.0 ? cover : 1.0 - pow(1.0 - cover, exponent);
            ivec2 pixel = xMajor ? ivec2(i, j) : ivec2(j, i);
            if (surfaces) {
                float surface = texelFetch(surfaceDepth, pixel, 0).r;
                if (surface > 0.0 && surface < depth)
                    continue;
            }
            uint key = (threshold <= coverage ? 0u : 0x80000000u) | depthBits;
            uint at = (uint(pixel.y) * rowWords + uint(pixel.x)) * 4u;
            if (accumulate) {
                float tau = -log(max(1.0 - min(coverage, 0.9999), 0.0001));
                if (pixels.words[at + 1u] < saturatedWord)
                    atomicAdd(pixels.words[at + 1u], uint(round(tau * 65536.0)));
                if (key < pixels.words[at])
                    atomicMin(pixels.words[at], key);
            } else if (pixels.words[at] == key) {
                float side = h > 1e-6 ? clamp((float(j) + 0.5 - c) / h, -1.0, 1.0) : 0.0;
                pixels.words[at + 2u] = p;
                pixels.words[at + 3u] = packUnorm2x16(vec2(t, side * 0.5 + 0.5));
            }
        }
    }
}
