#version 440
#extension GL_GOOGLE_include_directive : require

// Hair depth along a map's axis, for the front of a deep opacity map.
#include "lookdev_view.glsl"

layout(location = 0) in vec3 vPosition;

layout(location = 0) out vec4 fragDepth;

void main() {
    fragDepth = vec4(max(dot(vPosition, viewBlock.axis.xyz) - viewBlock.axis.w, 0.0001));
}
