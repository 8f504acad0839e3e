#version 440
#extension GL_GOOGLE_include_directive : require

// The running mean of the samples: blit.x is 1 / (sample + 1).
#include "lookdev_blit.glsl"

layout(binding = 10) uniform sampler2D frame;
layout(binding = 11) uniform sampler2D previous;

layout(location = 0) in vec2 vUv;

layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = mix(texture(previous, vUv), texture(frame, vUv), blitBlock.blit.x);
}
