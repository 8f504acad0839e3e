#version 440
#extension GL_GOOGLE_include_directive : require

// The surface vertex program: attributes passed on, the position projected by the view.
#include "lookdev_view.glsl"

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 tangent;
layout(location = 3) in vec2 uv;
layout(location = 4) in vec2 extra;

layout(location = 0) out vec3 vPosition;
layout(location = 1) out vec3 vNormal;
layout(location = 2) out vec4 vTangent;
layout(location = 3) out vec2 vUv;
layout(location = 4) out vec2 vExtra;

void main() {
    vPosition = position;
    vNormal = normal;
    vTangent = tangent;
    vUv = uv;
    vExtra = extra;
    gl_Position = viewBlock.viewProj * vec4(position, 1.0);
}
