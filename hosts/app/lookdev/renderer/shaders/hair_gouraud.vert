#version 440
#extension GL_GOOGLE_include_directive : require

// The ribbons of the interactive hair path, carrying the colour the point-shading pass found.
#include "lookdev_view.glsl"
#include "hair_across.glsl"
#include "hair_data.glsl"

layout(binding = 4) uniform sampler2D shadedTexture;

layout(location = 0) out vec3 vPosition;
layout(location = 1) out vec3 vTangent;
layout(location = 2) out vec4 vAttr;
layout(location = 3) out vec4 vPigment;
layout(location = 4) out vec3 vColor;
layout(location = 5) out vec3 vRootNormal;
layout(location = 6) out vec3 vShade;

void main() {
    int point = gl_VertexIndex / 2;
    HairRibbonVertex v = hairRibbonVertex(point, (gl_VertexIndex % 2) == 0 ? -1.0 : 1.0);
    vPosition = v.position;
    vTangent = v.tangent;
    vAttr = v.attr;
    vPigment = v.pigment;
    vColor = v.color;
    vRootNormal = v.rootNormal;
    vShade = hairTexel(shadedTexture, point).rgb;
    gl_Position = viewBlock.viewProj * vec4(v.position, 1.0);
}
