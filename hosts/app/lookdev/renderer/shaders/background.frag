#version 440
#extension GL_GOOGLE_include_directive : require

// The scene's background: a solid colour, a vertical gradient or the environment image.
#include "lookdev_frame.glsl"
#include "lookdev_view.glsl"
#include "lookdev_flags.glsl"
#include "lookdev_common.glsl"

layout(binding = 9) uniform sampler2D environmentMap;

layout(location = 0) in vec2 vUv;

layout(location = 0) out vec4 fragColor;

void main() {
    float mode = frame.env.z;
    if (mode < 0.5) {
        fragColor = vec4(frame.bg.xyz, 1.0);
        return;
    }
    vec2 uv = viewBlock.dom.w > 0.5 ? vec2(vUv.x, 1.0 - vUv.y) : vUv;
    vec4 far = viewBlock.invViewProj * vec4(uv * 2.0 - 1.0, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - viewBlock.view.xyz);
    if (mode < 1.5) {
        fragColor = vec4(mix(0.45 * frame.bg.xyz, 1.6 * frame.bg.xyz,
                             clamp(0.5 * dir.y + 0.5, 0.0, 1.0)),
                         1.0);
        return;
    }
    vec3 d = rotateAboutVertical(dir, frame.env.y);
    fragColor = vec4(texture(environmentMap, latLongUv(d)).rgb * frame.env.w, 1.0);
}
