#version 440
// Lines lit as hair: normals across, tangents along, with the strand's coverage.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 tangent;
layout(location = 3) in vec2 uv; // (2 * strand key + u, width or -1)

layout(location = 0) out vec4 vColorU; // the light, and 2 * strand key + u
layout(location = 1) out vec2 vLine;   // the coverage, and of it the strand's own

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

// Kajiya-style hair light: diffuse by the sine to the light, half-lit from behind, a highlight
// by the sine to the half vector, roots darker than tips. Lit at the points, not per fragment: a
// segment spans a few pixels, so the picture stays, and on a CPU rasteriser the light per
// fragment cost a quarter of the frame.
vec3 hairLight(float u) {
    vec3 tg = normalize(tangent);
    vec3 n = normalize(normal);
    vec3 l = normalize(vertexUniforms.light.xyz);
    vec3 v = normalize(vertexUniforms.camera.xyz - position);
    vec3 h = normalize(l + v);
    float tl = dot(tg, l);
    float diffuse = sqrt(max(0.0, 1.0 - tl * tl));
    float facing = 0.5 + 0.5 * dot(n, l);
    float th = dot(tg, h);
    float spec = pow(sqrt(max(0.0, 1.0 - th * th)), vertexUniforms.highlight.w);
    float ramp = 0.65 + 0.35 * clamp(u, 0.0, 1.0);
    float ambient = vertexUniforms.light.w;
    return vertexUniforms.color.rgb * (ambient + (1.0 - ambient) * diffuse * facing) * ramp +
           vertexUniforms.highlight.rgb * spec;
}

void main() {
    gl_Position = vertexUniforms.mvp * vec4(position, 1.0);
    vec2 coverage = lineCoverage(uv.y, gl_Position.w);
    vColorU = vec4(hairLight(uv.x - 2.0 * floor(0.5 * uv.x)), uv.x);
    vLine = coverage;
}
