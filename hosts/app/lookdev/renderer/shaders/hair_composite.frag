#version 440

// The compute path's hair image, premultiplied, blended over the scene.
layout(binding = 10) uniform sampler2D hairImage;

layout(location = 0) in vec2 vUv;

layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = texelFetch(hairImage, ivec2(gl_FragCoord.xy), 0);
}
