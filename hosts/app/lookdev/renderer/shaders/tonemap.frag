#version 440
#extension GL_GOOGLE_include_directive : require

// The final image: exposure, the ACES or AgX curve, sRGB encoding. A reduced frame samples
// only the part of the image it drew.
#include "lookdev_blit.glsl"

layout(binding = 10) uniform sampler2D frame;

layout(location = 0) in vec2 vUv;

layout(location = 0) out vec4 fragColor;

vec3 acesFilmic(vec3 x) {
    return clamp(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

vec3 agxContrast(vec3 x) {
    vec3 x2 = x * x;
    vec3 x4 = x2 * x2;
    return 15.5 * x4 * x2 - 40.14 * x4 * x + 31.96 * x4 - 6.868 * x2 * x + 0.4298 * x2
           + 0.1191 * x - 0.00232;
}

vec3 agx(vec3 colour) {
    const mat3 inset = mat3(0.842479062253094, 0.0423282422610123, 0.0423756549057051,
                            0.0784335999999992, 0.878468636469772, 0.0784336,
                            0.0792237451477643, 0.0791661274605434, 0.879142973793104);
    const mat3 outset = mat3(1.19687900512017, -0.0528968517574562, -0.0529716355144438,
                             -0.0980208811401368, 1.15190312990417, -0.0980434501171241,
                             -0.0990297440797205, -0.0989611768448433, 1.15107367264116);
    const float minEv = -12.47393;
    const float maxEv = 4.026069;
    vec3 x = inset * colour;
    x = clamp(log2(max(x, vec3(1e-10))), minEv, maxEv);
    x = (x - minEv) / (maxEv - minEv);
    x = agxContrast(x);
    x = outset * x;
    return pow(max(x, vec3(0.0)), vec3(2.2));
}

vec3 srgbEncoded(vec3 x) {
    return mix(1.055 * pow(x, vec3(1.0 / 2.4)) - 0.055, 12.92 * x, lessThan(x, vec3(0.0031308)));
}

void main() {
    vec2 uv = vUv;
    if (blitBlock.blit.z > 0.0) {
        vec2 full = vec2(textureSize(frame, 0));
        vec2 drawn = floor(full * blitBlock.blit.z + 0.5);
        bool flipped = blitBlock.blit.w > 0.5;
        vec2 unflipped = flipped ? vec2(uv.x, 1.0 - uv.y) : uv;
        unflipped = clamp(unflipped * drawn, vec2(0.5), drawn - 0.5) / full;
        uv = flipped ? vec2(unflipped.x, 1.0 - unflipped.y) : unflipped;
    }
    vec3 hdr = texture(frame, uv).rgb * blitBlock.blit.x;
    vec3 mapped = hdr;
    if (blitBlock.blit.y >= 1.5)
        mapped = agx(hdr);
    else if (blitBlock.blit.y >= 0.5)
        mapped = acesFilmic(hdr);
    fragColor = vec4(srgbEncoded(clamp(mapped, 0.0, 1.0)), 1.0);
}
