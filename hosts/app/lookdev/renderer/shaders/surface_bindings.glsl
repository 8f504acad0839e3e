// The textures and samplers of the surface shading programs, bound separately.
layout(binding = 5) uniform texture2D domDepth0;
layout(binding = 6) uniform texture2D domLayers0;
layout(binding = 7) uniform texture2D domDepth1;
layout(binding = 8) uniform texture2D domLayers1;
layout(binding = 14) uniform texture2D domDepth2;
layout(binding = 15) uniform texture2D domLayers2;
layout(binding = 16) uniform texture2D domDepth3;
layout(binding = 17) uniform texture2D domLayers3;
layout(binding = 18) uniform texture2D envPrefiltered;
layout(binding = 19) uniform texture2D brdfLut;
layout(binding = 20) uniform texture2D skinLut;
layout(binding = 21) uniform texture2D albedoMap;
layout(binding = 22) uniform texture2D normalMap;
layout(binding = 23) uniform texture2D maskMap;
layout(binding = 24) uniform texture2D detailMap;
layout(binding = 25) uniform texture2D shadowMap0;
layout(binding = 26) uniform texture2D shadowMap1;
layout(binding = 27) uniform texture2D shadowMap2;
layout(binding = 28) uniform texture2D sssBlurred;
layout(binding = 29) uniform sampler sNearest;
layout(binding = 30) uniform sampler sLinear;
layout(binding = 31) uniform sampler sMipRepeat;
layout(binding = 32) uniform sampler sMipClamp;
layout(binding = 34) uniform texture3D hairVolume0;
layout(binding = 35) uniform texture3D hairVolume1;
layout(binding = 36) uniform texture3D hairVolume2;
layout(binding = 37) uniform texture3D hairVolume3;

float domFrontDepth(int map, vec2 uv) {
    if (map == 0)
        return texture(sampler2D(domDepth0, sNearest), uv).r;
    if (map == 1)
        return texture(sampler2D(domDepth1, sNearest), uv).r;
    if (map == 2)
        return texture(sampler2D(domDepth2, sNearest), uv).r;
    return texture(sampler2D(domDepth3, sNearest), uv).r;
}

vec4 domLayerCounts(int map, vec2 uv) {
    if (map == 0)
        return texture(sampler2D(domLayers0, sLinear), uv);
    if (map == 1)
        return texture(sampler2D(domLayers1, sLinear), uv);
    if (map == 2)
        return texture(sampler2D(domLayers2, sLinear), uv);
    return texture(sampler2D(domLayers3, sLinear), uv);
}

float shadowMapDepth(int map, vec2 uv) {
    if (map == 0)
        return texture(sampler2D(shadowMap0, sNearest), uv).r;
    if (map == 1)
        return texture(sampler2D(shadowMap1, sNearest), uv).r;
    return texture(sampler2D(shadowMap2, sNearest), uv).r;
}

float hairVolumeValue(int volume, vec3 uvw) {
    if (volume == 0)
        return texture(sampler3D(hairVolume0, sLinear), uvw).r;
    if (volume == 1)
        return texture(sampler3D(hairVolume1, sLinear), uvw).r;
    if (volume == 2)
        return texture(sampler3D(hairVolume2, sLinear), uvw).r;
    return texture(sampler3D(hairVolume3, sLinear), uvw).r;
}
