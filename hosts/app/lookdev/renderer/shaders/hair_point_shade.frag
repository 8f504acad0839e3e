#version 440
#extension GL_GOOGLE_include_directive : require

// One hair point per texel of the point-shading target, shaded by the hair model at the middle
// of the fibre.
#include "lookdev_frame.glsl"
#include "lookdev_view.glsl"
#include "pcg3d.glsl"
#include "lookdev_flags.glsl"
#include "lookdev_common.glsl"
#include "hair_bindings.glsl"
#include "hair_across.glsl"
#include "hair_data.glsl"
#include "hair_count.glsl"
#include "hair_model.glsl"
#include "hair_shade_in_frame.glsl"

layout(location = 0) out vec4 fragColor;

void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int point = texel.y * 4096 + texel.x;
    if (float(point) >= viewBlock.dom.y)
        discard;
    HairRibbonVertex v = hairRibbonVertex(point, 0.0);

    HairPoint hp;
    hp.P = v.position;
    hp.T = normalize(v.tangent);
    hp.V = hairViewDirection(v.position);
    hp.side = 0.0;
    hp.pigment = v.pigment;
    hp.rgb = v.color;
    hp.rootNormal = v.rootNormal;
    hp.feather = v.feather;
    hp.random = v.attr.w;
    float rotation = pcg3dUniform(uvec3(uvec2(texel), uint(frame.eye.w))).x * 2.0 * lookdevPi;
    fragColor = vec4(hairShadeInFrame(hp, vec2(0.0), rotation), 1.0);
}
