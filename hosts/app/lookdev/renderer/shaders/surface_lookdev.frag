#version 440
#extension GL_GOOGLE_include_directive : require
#define LOOKDEV_SURFACE_FRAME
#include "lookdev_frame.glsl"
#include "lookdev_view.glsl"
#include "lookdev_material.glsl"
#include "pcg3d.glsl"
#include "lookdev_flags.glsl"
#include "lookdev_common.glsl"
#include "hair_across.glsl"
#include "surface_bindings.glsl"
#include "surface_cutaway.glsl"
#include "surface_model.glsl"

#include "surface_inputs.glsl"

layout(location = 0) out vec4 fragColor;

// The scene pass's surface shading, or one of the debug views.
void main() {
    SurfaceLighting o = surfaceLighting(surfaceInput());
    vec3 diffuse = o.diffuse + o.transmitted;
    vec4 blurred = texelFetch(sampler2D(sssBlurred, sNearest), ivec2(gl_FragCoord.xy), 0);
    vec3 litDiffuse = o.diffuseColour * diffuse;
    if (o.screenScatter && blurred.a > 0.0)
        litDiffuse = blurred.rgb * pow(o.diffuseColour, vec3(1.0 - o.texturing));
    vec3 specular = o.specular;
    if (o.eye) {
        specular *= material.eyeParams2.x * (1.0 + 2.0 * o.band);
        litDiffuse *= 1.0 - 0.3 * o.band;
    }
    vec3 colour = litDiffuse * o.kd + specular;
    int view = int(floor(frame.debug.x + 0.5));
    if (view == 1)
        colour = litDiffuse * o.kd;
    else if (view == 2)
        colour = specular;
    else if (view == 3)
        colour = o.kd;
    else if (view == 4)
        colour = vec3(o.ao * o.cavity);
    else if (view == 5)
        colour = vec3(o.firstShadow);
    else if (view == 6)
        colour = o.N * 0.5 + 0.5;
    else if (view == 7)
        colour = o.Ng * 0.5 + 0.5;
    else if (view == 8)
        colour = vec3(o.firstTransmittance);
    else if (view == 9)
        colour = (o.screenScatter && blurred.a > 0.0) ? blurred.rgb : diffuse;
    else if (view == 10)
        colour = o.diffuseColour;
    else if (view == 11)
        colour = vec3(blurred.a);
    fragColor = vec4(colour, 1.0);
}
