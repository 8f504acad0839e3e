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

layout(location = 0) out vec4 fragIrradiance;
layout(location = 1) out vec4 fragDepth;

// The irradiance of screen-scattering skin, for the blur, and the distance along the view.
void main() {
    SurfaceLighting o = surfaceLighting(surfaceInput());
    fragIrradiance = o.screenScatter
                         ? vec4((o.diffuse + o.transmitted) * pow(o.diffuseColour, vec3(o.texturing)),
                                o.scatterWidth)
                         : vec4(0.0);
    fragDepth = vec4(dot(vPosition, viewBlock.axis.xyz) - viewBlock.axis.w);
}
