#version 440
#extension GL_GOOGLE_include_directive : require

// Surface depth along a map's axis; cut-away texels leave no depth.
#include "lookdev_view.glsl"
#include "lookdev_material.glsl"
#include "lookdev_flags.glsl"

#include "surface_cutaway.glsl"

layout(binding = 21) uniform sampler2D albedoMap;

layout(location = 0) in vec3 vPosition;
layout(location = 3) in vec2 vUv;

layout(location = 0) out vec4 fragDepth;

void main() {
    vec2 uv = vec2(vUv.x, 1.0 - vUv.y);
    if (surfaceCutAway(texture(albedoMap, uv).a, uv))
        discard;
    fragDepth = vec4(max(dot(vPosition, viewBlock.axis.xyz) - viewBlock.axis.w, 0.0001));
}
