#version 440
#extension GL_GOOGLE_include_directive : require

// Camera-facing hair ribbons: two vertices per hair point, fetched by vertex index.
#include "lookdev_view.glsl"
#include "hair_across.glsl"
#include "hair_data.glsl"

layout(location = 0) out vec3 vPosition;
layout(location = 1) out vec3 vTangent;
layout(location = 2) out vec4 vAttr;
layout(location = 3) out vec4 vPigment;
layout(location = 4) out vec3 vColor;
layout(location = 5) out vec4 vRootNormal; // and 1 for a feather strand

void main() {
    HairRibbonVertex v = hairRibbonVertex(gl_VertexIndex / 2, (gl_VertexIndex % 2) == 0 ? -1.0 : 1.0);
    vPosition = v.position;
    vTangent = v.tangent;
    vAttr = v.attr;
    vPigment = v.pigment;
    vColor = v.color;
    vRootNormal = vec4(v.rootNormal, v.feather);
    gl_Position = viewBlock.viewProj * vec4(v.position, 1.0);
}
