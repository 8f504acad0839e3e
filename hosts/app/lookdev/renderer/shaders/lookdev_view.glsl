// The ViewBlock at binding 1, laid out as lookdev::ViewBlock: a camera or light view.
layout(std140, binding = 1) uniform ViewBlock {
    mat4 viewProj;
    mat4 invViewProj;
    vec4 view;
    vec4 pixel;
    vec4 axis;
    vec4 dom;
} viewBlock;
