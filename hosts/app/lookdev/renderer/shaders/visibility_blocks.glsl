// The Vis block of the raster and shading kernels at binding 1, laid out as lookdev::Vis.
layout(std140, binding = 1) uniform Vis {
    mat4 viewProj;
    vec4 eyeFrame;
    vec4 target;
    vec4 params;
    vec4 params2;
    uvec4 counts;
    vec4 voxel;
} vis;

// Four words per pixel: the winning key, the optical depth x 65536, the winning segment's
// first point and its two 16-bit fractions.
layout(std430, binding = 4) buffer Pixels {
    uint words[];
} pixels;

const uint noHairKey = 0xFFFFFFFFu;
// Fixed-point sums stop growing here: 2^31 of headroom covers the adds that race past the test.
const uint saturatedWord = 0x80000000u;
