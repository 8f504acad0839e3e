#version 440
// Quads of a fixed size in pixels: each corner is moved by its offset on the screen, whatever
// the depth.

layout(location = 0) in vec3 position;
layout(location = 1) in vec2 offset;
layout(location = 2) in vec4 color;

layout(location = 0) out vec4 vColor;

layout(std140, binding = 0) uniform buf {
    mat4 mvp;
    vec4 itemColor;
    vec4 highlight;
    vec4 camera;
    vec4 light;
    vec4 viewport;
} vertexUniforms;

void main() {
    vec4 clip = vertexUniforms.mvp * vec4(position, 1.0);
    clip.xy += offset * 2.0 / vertexUniforms.viewport.xy * clip.w;
    vColor = color;
    gl_Position = clip;
}
