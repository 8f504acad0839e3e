#version 440
// Lit hair lines with coverage by blending and stochastic discard.

layout(location = 0) in vec4 vColorU; // the light, and 2 * strand key + u
layout(location = 1) in vec2 vLine;   // the coverage, and of it the strand's own

layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 mvp;
    vec4 color;
    vec4 highlight;
    vec4 camera;
    vec4 light;
    vec4 viewport;
    vec4 lines;
} fragmentUniforms;

// The stochastic threshold of a strand fragment, constant over stretches of the strand and
// blended between two stretch lengths (hashed alpha testing along the strand). Kept the same
// in the four coverage fragment shaders.
uvec3 linePcg3d(uvec3 v) {
    v = v * 1664525u + 1013904223u;
    v.x += v.y * v.z;
    v.y += v.z * v.x;
    v.z += v.x * v.y;
    v ^= v >> 16u;
    v.x += v.y * v.z;
    v.y += v.z * v.x;
    v.z += v.x * v.y;
    return v;
}

// A uniform number constant over one 2^-level long stretch of strand k.
float lineStretchHash(uint k, float u, float level) {
    uint stretch = uint(max(floor(u * exp2(level)), 0.0));
    return float(linePcg3d(uvec3(k, stretch, uint(int(level) + 64))).x) * exp2(-32.0);
}

float lineThreshold(uint k, float u, float perPixel, uint samples) {
    // The strand's length in pixels as a power of two; four-pixel stretches single-sampled.
    float level = log2(1.0 / max(perPixel, 1e-7));
    if (samples <= 1u)
        level -= 2.0;
    float lo = floor(level);
    float f = level - lo;
    float x = (1.0 - f) * lineStretchHash(k, u, lo) + f * lineStretchHash(k, u, lo + 1.0);
    float a = min(f, 1.0 - f);
    float t = x;
    // The blend of two uniform numbers mapped back to a uniform one.
    if (a > 0.0001) {
        float spread = 2.0 * a * (1.0 - a);
        if (x < a)
            t = x * x / spread;
        else if (x < 1.0 - a)
            t = (x - 0.5 * a) / (1.0 - a);
        else
            t = 1.0 - (1.0 - x) * (1.0 - x) / spread;
    }
    return clamp(t, 0.000001, 1.0);
}

// The share of fragments kept: all of those of strands covering 0.4 of a pixel on their own
// (pure blending), as many as their coverage below 0.1 or under a level-of-detail scale (drawn
// opaque), a smooth blend between.
float lineKeepShare(float coverage, float own) {
    float s = clamp((own - 0.1) / 0.3, 0.0, 1.0);
    return coverage + (1.0 - coverage) * s * s * (3.0 - 2.0 * s);
}

void main() {
    float vU = vColorU.a;
    uint k = uint(max(floor(0.5 * vU), 0.0));
    float u = vU - 2.0 * floor(0.5 * vU);
    float perPixel = length(vec2(dFdx(vU), dFdy(vU)));
    float coverage = vLine.x;
    float t = lineThreshold(k, u, perPixel, 1u);
    float keep = lineKeepShare(coverage, vLine.y);
    if (keep < t)
        discard;
    // Kept fragments are more opaque so that the expected opacity stays the coverage.
    float alpha = coverage / keep;
    bool opaque = coverage >= 0.9999 * keep;
    // Selector 1 draws the opaque fragments, 2 the others, 0 all.
    float selector = fragmentUniforms.lines.w;
    if (selector > 1.5 && opaque)
        discard;
    if (selector > 0.5 && selector <= 1.5 && !opaque)
        discard;
    fragColor = vec4(vColorU.rgb, fragmentUniforms.color.a * alpha);
}
