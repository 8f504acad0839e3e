// The deep opacity and shadow maps as the hair programs bind them: combined samplers.
#include "hair_shadow_maps.glsl"

layout(binding = 5) uniform sampler2D domDepth0;
layout(binding = 7) uniform sampler2D domDepth1;
layout(binding = 14) uniform sampler2D domDepth2;
layout(binding = 16) uniform sampler2D domDepth3;
layout(binding = 12) uniform sampler2D domDepth4;
layout(binding = 6) uniform sampler2D domLayers0;
layout(binding = 8) uniform sampler2D domLayers1;
layout(binding = 15) uniform sampler2D domLayers2;
layout(binding = 17) uniform sampler2D domLayers3;
layout(binding = 13) uniform sampler2D domLayers4;

float domFrontDepth(int map, vec2 uv) {
    if (map == 0)
        return texture(domDepth0, uv).r;
    if (map == 1)
        return texture(domDepth1, uv).r;
    if (map == 2)
        return texture(domDepth2, uv).r;
    if (map == 3)
        return texture(domDepth3, uv).r;
    return texture(domDepth4, uv).r;
}

vec4 domLayerCounts(int map, vec2 uv) {
    if (map == 0)
        return texture(domLayers0, uv);
    if (map == 1)
        return texture(domLayers1, uv);
    if (map == 2)
        return texture(domLayers2, uv);
    if (map == 3)
        return texture(domLayers3, uv);
    return texture(domLayers4, uv);
}
