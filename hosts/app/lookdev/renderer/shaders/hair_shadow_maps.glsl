// The three shadow maps as the hair programs bind them: combined samplers.
layout(binding = 25) uniform sampler2D shadowMap0;
layout(binding = 26) uniform sampler2D shadowMap1;
layout(binding = 27) uniform sampler2D shadowMap2;

float shadowMapDepth(int map, vec2 uv) {
    if (map == 0)
        return texture(shadowMap0, uv).r;
    if (map == 1)
        return texture(shadowMap1, uv).r;
    return texture(shadowMap2, uv).r;
}
