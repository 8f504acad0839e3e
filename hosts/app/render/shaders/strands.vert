#version 440
// Hair strands in the item colour: white, with the strand's coverage as alpha.

layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv; // (2 * strand key + u, width or -1)

layout(location = 0) out vec4 vColor;
layout(location = 1) out float vU;
layout(location = 2) out float vOwn;

layout(std140, binding = 0) uniform buf {
    mat4 mvp;
    vec4 color;
    vec4 highlight;
    vec4 camera;
    vec4 light;
    vec4 viewport;
    vec4 lines;
} vertexUniforms;

// The share of a pixel the strand covers, and of it what the strand covers on its own (0 for a
// strand standing for several). Kept the same in lines_lit.vert, strands.vert and
// strands_colored.vert.
vec2 lineCoverage(float width, float w) {
    vec4 viewport = vertexUniforms.viewport;
    vec4 lines = vertexUniforms.lines;
    if (viewport.z <= 0.0 || width < 0.0 || w <= 0.0)
        return vec2(1.0);
    float c = clamp(width * viewport.w * viewport.z / w, 0.0, 1.0);
    float represented = lines.z > 0.0 ? lines.z : 1.0;
    float density = lines.x > 0.0 && lines.x < 1.0 ? lines.x : 1.0;
    float exponent = represented / density;
    // The chance that at least one of the strands this one stands for covers the pixel.
    float coverage = exponent != 1.0 && c < 1.0 ? 1.0 - pow(1.0 - c, exponent) : c;
    return vec2(coverage, lines.z > 0.0 ? 0.0 : c);
}

void main() {
    gl_Position = vertexUniforms.mvp * vec4(position, 1.0);
    vec2 coverage = lineCoverage(uv.y, gl_Position.w);
    vColor = vec4(1.0, 1.0, 1.0, coverage.x);
    vU = uv.x;
    vOwn = coverage.y;
}
