#version 440
// The vertex colour tinted by the item colour, all four channels.

layout(location = 0) in vec4 vColor;

layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 mvp;
    vec4 color;
    vec4 highlight;
    vec4 camera;
    vec4 light;
} fragmentUniforms;

void main() {
    fragColor = vColor * fragmentUniforms.color;
}
