#version 440
// Lines, meshes and overlays in the item colour.

layout(location = 0) in vec3 position;

layout(location = 0) out vec4 vColor;

layout(std140, binding = 0) uniform buf {
    mat4 mvp;
    vec4 color;
    vec4 highlight;
    vec4 camera;
    vec4 light;
} vertexUniforms;

void main() {
    vColor = vec4(1.0);
    gl_Position = vertexUniforms.mvp * vec4(position, 1.0);
}
