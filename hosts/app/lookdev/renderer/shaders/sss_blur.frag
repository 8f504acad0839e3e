#version 440
#extension GL_GOOGLE_include_directive : require

// One direction of the separable subsurface blur over the irradiance image and its depth.
#include "pcg3d.glsl"

layout(std140, binding = 2) uniform Sss {
    vec4 sssParams;
    vec4 sssParams2;
    vec4 sssKernel[32];
} sss;


layout(binding = 10) uniform sampler2D irradiance;
layout(binding = 11) uniform sampler2D depth;

layout(location = 0) in vec2 vUv;

layout(location = 0) out vec4 fragColor;

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    ivec2 size = textureSize(irradiance, 0);
    vec4 centre = texelFetch(irradiance, pixel, 0);
    if (centre.a <= 0.0) {
        fragColor = centre;
        return;
    }
    float centreDepth = texelFetch(depth, pixel, 0).r;
    float z = max(centreDepth, 0.0001);
    float scale = centre.a / (z * sss.sssParams.z);
    int taps = int(floor(sss.sssParams2.x + 0.5));
    vec2 direction = sss.sssParams.xy;
    float jitter = 0.0;
    if (sss.sssParams.w >= 0.0) {
        uint pass = uint(2.0 * sss.sssParams.w) + (direction.x != 0.0 ? 1u : 0u);
        jitter = pcg3dUniform(uvec3(uvec2(pixel), pass)).x - 0.5;
    }
    vec3 sum = vec3(0.0);
    for (int i = 0; i < taps && i < 32; ++i) {
        vec4 k = sss.sssKernel[i];
        float offset = k.x;
        if (i > 0 && i < taps - 1)
            offset += jitter * 0.5 * (sss.sssKernel[i + 1].x - sss.sssKernel[i - 1].x);
        vec3 value = centre.rgb;
        if (offset != 0.0) {
            ivec2 at = ivec2(floor(vec2(pixel) + 0.5 + direction * offset * scale));
            if (all(greaterThanEqual(at, ivec2(0))) && all(lessThan(at, size))) {
                vec4 sampleValue = texelFetch(irradiance, at, 0);
                float difference = abs(texelFetch(depth, at, 0).r - centreDepth);
                float reject = sampleValue.a <= 0.0
                                   ? 1.0
                                   : smoothstep(2.0, 5.0,
                                                difference / max(abs(offset) * centre.a, 1e-5));
                value = mix(sampleValue.rgb, centre.rgb, reject);
            }
        }
        sum += value * k.yzw;
    }
    fragColor = vec4(sum, centre.a);
}
