#version 440
#extension GL_GOOGLE_include_directive : require

// The interactive hair pass: the point-shading colour with the forward pass's coverage rules.
#include "lookdev_frame.glsl"
#include "lookdev_view.glsl"
#include "pcg3d.glsl"
#include "lookdev_flags.glsl"
#include "lookdev_common.glsl"

layout(binding = 12) uniform sampler2D domDepth4;
layout(binding = 13) uniform sampler2D domLayers4;

// Only the camera map is bound here.
float domFrontDepth(int map, vec2 uv) {
    return texture(domDepth4, uv).r;
}

vec4 domLayerCounts(int map, vec2 uv) {
    return texture(domLayers4, uv);
}

#include "hair_count.glsl"

layout(location = 0) in vec3 vPosition;
layout(location = 2) in vec4 vAttr;
layout(location = 6) in vec3 vShade;

layout(location = 0) out vec4 fragColor;

void main() {
    bool stochastic = frameFlag(frame.specTRT.w, 1.0);
    HairFragmentRandom random = hairFragmentRandom(gl_FragCoord.xy, vAttr.w, vAttr.y);
    float coverage = hairFragmentCoverage(vAttr.z * frame.specTT.w, stochastic, random.keep,
                                          vPosition);
    fragColor = vec4(vShade * coverage, coverage);
}
