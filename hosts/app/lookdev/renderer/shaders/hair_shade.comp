#version 440
#extension GL_GOOGLE_include_directive : require

// One thread per pixel shades the fragment that won it with the hair model, shadowed through
// the hair volumes, and stores it with the alpha of the pixel's whole optical depth.
#include "lookdev_frame.glsl"
#include "visibility_blocks.glsl"
#include "hair_texels.glsl"
#include "hair_look_code.glsl"
#include "pcg3d.glsl"
#include "lookdev_flags.glsl"
#include "lookdev_common.glsl"
#include "hair_shadow_maps.glsl"
#include "hair_across.glsl"
#include "hair_model.glsl"

layout(local_size_x = 8, local_size_y = 8) in;

layout(binding = 9) uniform sampler2D pointColorsTexture;
layout(rgba16f, binding = 7) uniform writeonly image2D hairImage;
layout(binding = 34) uniform sampler3D volume0;
layout(binding = 35) uniform sampler3D volume1;
layout(binding = 36) uniform sampler3D volume2;
layout(binding = 37) uniform sampler3D volume3;

float volumeValue(int i, vec3 uvw) {
    if (i == 0)
        return texture(volume0, uvw).r;
    if (i == 1)
        return texture(volume1, uvw).r;
    if (i == 2)
        return texture(volume2, uvw).r;
    return texture(volume3, uvw).r;
}

// The hair between the position and light i (3 the sky), read from its volume.
float volumeCount(int i, vec3 position, vec3 toward) {
    if (frame.voxelLo.w < 0.5)
        return 0.0;
    vec3 uvw = (position + toward * frame.voxelScale.w - frame.voxelLo.xyz) * frame.voxelScale.xyz;
    if (any(lessThan(uvw, vec3(0.0))) || any(greaterThan(uvw, vec3(1.0))))
        return 0.0;
    return volumeValue(i, uvw);
}

vec4 ownColour(int point, vec3 strandColour) {
    if (textureSize(pointColorsTexture, 0).x != 4096)
        return vec4(strandColour, 0.0);
    return hairTexel(pointColorsTexture, point);
}

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (float(g.x) >= vis.target.x || float(g.y) >= vis.target.y)
        return;
    int row = g.y + (vis.params.w > 0.5 ? int(vis.target.w - vis.target.y) : 0);
    ivec2 pixel = ivec2(g.x, row);
    uint at = (uint(row) * uint(vis.target.z) + uint(g.x)) * 4u;
    if (pixels.words[at] == noHairKey) {
        imageStore(hairImage, pixel, vec4(0.0));
        return;
    }
    float alpha = 1.0 - exp(-float(pixels.words[at + 1u]) / 65536.0);
    int point = int(pixels.words[at + 2u]);
    vec2 fractions = unpackUnorm2x16(pixels.words[at + 3u]);
    float t = fractions.x;

    vec4 a0 = hairTexel(pointsTexture, 2 * point);
    vec4 a1 = hairTexel(pointsTexture, 2 * point + 1);
    vec4 b0 = hairTexel(pointsTexture, 2 * point + 2);
    vec4 b1 = hairTexel(pointsTexture, 2 * point + 3);
    int strand = int(a0.w + 0.5);
    vec4 d0 = hairTexel(strandsTexture, 3 * strand);
    vec4 d1 = hairTexel(strandsTexture, 3 * strand + 1);
    vec4 d2 = hairTexel(strandsTexture, 3 * strand + 2);
    vec3 tangent = mix(a1.xyz, b1.xyz, t);
    if (length(tangent) < 1e-6)
        tangent = b0.xyz - a0.xyz;
    vec4 own = mix(ownColour(point, d1.xyz), ownColour(point + 1, d1.xyz), t);
    vec2 look = decodeLookCode(own.w);

    HairPoint hp;
    hp.P = mix(a0.xyz, b0.xyz, t);
    hp.T = normalize(tangent);
    hp.V = normalize(vis.eyeFrame.xyz - hp.P);
    hp.side = 2.0 * fractions.y - 1.0;
    hp.pigment = vec4(d0.x, d0.y, look.x, look.y);
    hp.rgb = own.xyz;
    hp.rootNormal = d2.xyz;
    hp.feather = d2.w;
    hp.random = d0.z;

    bool shadows = frameFlag(frame.specTRT.w, 2.0);
    vec3 lightCounts = vec3(0.0);
    bvec3 mapped = bvec3(false);
    for (int i = 0; i < 3; ++i) {
        mapped[i] = shadows && frame.lightDir[i].w > 0.5 && frame.lightColor[i].w > 0.5;
        if (mapped[i])
            lightCounts[i] = volumeCount(i, hp.P, normalize(frame.lightDir[i].xyz));
    }
    float sky = frameFlag(frame.specTRT.w, 4.0) ? volumeCount(3, hp.P, frame.voxelParams.yzw) : 0.0;
    float rotation = pcg3dUniform(uvec3(uvec2(pixel), uint(vis.eyeFrame.w))).x * 2.0 * lookdevPi;
    vec3 colour = hairShade(hp, lightCounts, mapped, sky, rotation);
    imageStore(hairImage, pixel, vec4(colour * alpha, alpha));
}
