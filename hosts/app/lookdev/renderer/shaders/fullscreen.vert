#version 440
#extension GL_GOOGLE_include_directive : require

// The full-screen triangle; its texture coordinate flips in y when blit.w is set.
#include "lookdev_blit.glsl"

layout(location = 0) out vec2 vUv;

void main() {
    vec2 corner = vec2((gl_VertexIndex << 1) & 2, gl_VertexIndex & 2);
    vUv = blitBlock.blit.w > 0.5 ? vec2(corner.x, 1.0 - corner.y) : corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
