#version 440
#extension GL_GOOGLE_include_directive : require

// Surfaces in the deep opacity layers: each layer past the front counts dom.z.
#include "lookdev_view.glsl"

layout(binding = 5) uniform sampler2D frontDepth;

layout(location = 0) in vec3 vPosition;

layout(location = 0) out vec4 fragLayers;

void main() {
    vec4 clip = viewBlock.viewProj * vec4(vPosition, 1.0);
    vec2 uv = clip.xy / clip.w * 0.5 + 0.5;
    if (viewBlock.dom.w > 0.5)
        uv.y = 1.0 - uv.y;
    float d = dot(vPosition, viewBlock.axis.xyz) - viewBlock.axis.w - texture(frontDepth, uv).r;
    float t = viewBlock.dom.x;
    fragLayers = vec4(d <= t, d <= 2.0 * t, d <= 4.0 * t, d <= 8.0 * t) * viewBlock.dom.z;
}
