#version 440
#extension GL_GOOGLE_include_directive : require

// The forward hair pass: every fragment shaded by the hair model.
#include "lookdev_frame.glsl"
#include "lookdev_view.glsl"
#include "pcg3d.glsl"
#include "lookdev_flags.glsl"
#include "lookdev_common.glsl"
#include "hair_bindings.glsl"
#include "hair_across.glsl"
#include "hair_count.glsl"
#include "hair_model.glsl"
#include "hair_shade_in_frame.glsl"

layout(location = 0) in vec3 vPosition;
layout(location = 1) in vec3 vTangent;
layout(location = 2) in vec4 vAttr;
layout(location = 3) in vec4 vPigment;
layout(location = 4) in vec3 vColor;
layout(location = 5) in vec4 vRootNormal;

layout(location = 0) out vec4 fragColor;

void main() {
    bool stochastic = frameFlag(frame.specTRT.w, 1.0);
    HairFragmentRandom random = hairFragmentRandom(gl_FragCoord.xy, vAttr.w, vAttr.y);
    float coverage = hairFragmentCoverage(vAttr.z * frame.specTT.w, stochastic, random.keep,
                                          vPosition);
    vec2 jitter = stochastic ? (random.uniforms.yz - 0.5) * 2.0 : vec2(0.0);

    HairPoint hp;
    hp.P = vPosition;
    hp.T = normalize(vTangent);
    hp.V = hairViewDirection(vPosition);
    hp.side = vAttr.x;
    hp.pigment = vPigment;
    hp.rgb = vColor;
    hp.rootNormal = vRootNormal.xyz;
    hp.feather = vRootNormal.w;
    hp.random = vAttr.w;
    vec3 colour = hairShadeInFrame(hp, jitter, random.uniforms.x * 2.0 * lookdevPi);
    fragColor = vec4(colour * coverage, coverage);
}
