// The hair data textures, 4096 texels wide, and the camera-facing ribbon built from them by
// vertex index. Needs the ViewBlock block and hair_across.glsl.
#include "hair_texels.glsl"
#include "hair_look_code.glsl"

layout(binding = 9) uniform sampler2D pointColorsTexture;

struct HairRibbonVertex {
    vec3 position;
    vec3 tangent;
    vec4 attr;
    vec4 pigment;
    vec3 color;
    vec3 rootNormal;
    float feather;
};

HairRibbonVertex hairRibbonVertex(int point, float side) {
    vec4 p0 = hairTexel(pointsTexture, 2 * point);
    vec4 p1 = hairTexel(pointsTexture, 2 * point + 1);
    int strand = int(p0.w + 0.5);
    vec4 d0 = hairTexel(strandsTexture, 3 * strand);
    vec4 d1 = hairTexel(strandsTexture, 3 * strand + 1);
    vec4 d2 = hairTexel(strandsTexture, 3 * strand + 2);

    vec4 own = vec4(d1.xyz, 0.0);
    if (textureSize(pointColorsTexture, 0).x == 4096)
        own = hairTexel(pointColorsTexture, point);
    vec2 look = decodeLookCode(own.w);

    vec3 toViewer;
    float dist = 1.0;
    if (viewBlock.view.w > 0.5) {
        toViewer = viewBlock.view.xyz;
    } else {
        vec3 d = viewBlock.view.xyz - p0.xyz;
        dist = max(length(d), 1e-6);
        toViewer = d / dist;
    }
    vec3 t = normalize(p1.xyz);
    vec3 across = cross(t, toViewer);
    if (length(across) <= 1e-5)
        across = hairAcrossFallback(t);
    across = normalize(across);

    float halfWidth = 0.5 * p1.w * viewBlock.pixel.z;
    float smallest = 0.5 * viewBlock.pixel.y * viewBlock.pixel.x * dist;
    float coverage = 1.0;
    if (halfWidth < smallest) {
        coverage = halfWidth / max(smallest, 1e-12);
        halfWidth = smallest;
    }

    HairRibbonVertex v;
    v.position = p0.xyz + across * side * halfWidth;
    v.tangent = p1.xyz;
    float u = (float(point) - d0.w) / (max(d1.w, 2.0) - 1.0);
    v.attr = vec4(side, u, coverage, d0.z);
    v.pigment = vec4(d0.x, d0.y, look.x, look.y);
    v.color = own.xyz;
    v.rootNormal = d2.xyz;
    v.feather = d2.w;
    return v;
}
