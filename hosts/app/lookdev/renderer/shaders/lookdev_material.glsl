// The Material block at binding 4, laid out as lookdev::Material.
layout(std140, binding = 4) uniform Material {
    vec4 base;
    vec4 params;
    vec4 flags;
    vec4 skin;
    vec4 skin2;
    vec4 eyeCenter;
    vec4 eyeForward;
    vec4 eyeUp;
    vec4 eyeParams;
    vec4 irisColor;
    vec4 scleraColor;
    vec4 eyeParams2;
    vec4 skin3;
    vec4 cutout;
} material;
