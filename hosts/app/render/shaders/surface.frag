#version 440
// Key, fill and rim light; back faces are lit as their fronts.

layout(location = 0) in vec3 vPosition;
layout(location = 1) in vec3 vNormal;

layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 mvp;
    vec4 color;
    vec4 highlight;
    vec4 camera;
    vec4 light;
} fragmentUniforms;

void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(fragmentUniforms.camera.xyz - vPosition);
    if (dot(n, v) < 0.0)
        n = -n;
    vec3 l = normalize(fragmentUniforms.light.xyz);
    float nl = dot(n, l);
    float key = max(0.0, nl);
    float fill = 0.25 * max(0.0, -nl);
    float facing = 1.0 - max(0.0, dot(n, v));
    float rim = 0.15 * facing * facing * facing;
    float ambient = fragmentUniforms.light.w;
    fragColor = vec4(fragmentUniforms.color.rgb * (ambient + (1.0 - ambient) * (key + fill)) +
                         vec3(rim),
                     fragmentUniforms.color.a);
}
