#version 440
#extension GL_GOOGLE_include_directive : require

// One thread per voxel: the density summed from the voxel towards gridToward, the hair a ray
// to that light crosses, scaled by the direction's spread.
#include "voxel_grid.glsl"

layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;

layout(binding = 6) uniform sampler3D densityVolume;
layout(r32f, binding = 5) uniform writeonly image3D hairVolume;

void main() {
    ivec3 v = ivec3(gl_GlobalInvocationID);
    if (!insideGrid(v))
        return;
    vec3 dims = vec3(grid.gridDims.xyz);
    vec3 toward = normalize(grid.gridToward.xyz);
    vec3 position = vec3(v) + 0.5 + 0.5 * toward;
    int steps = int(ceil(length(dims))) + 1;
    float sum = 0.0;
    for (int i = 0; i < steps; ++i) {
        if (any(lessThan(position, vec3(0.0))) || any(greaterThan(position, dims)))
            break;
        sum += texture(densityVolume, position / dims).r;
        // Nothing comes through past this much hair.
        if (sum > 64.0)
            break;
        position += toward;
    }
    imageStore(hairVolume, v, vec4(sum * grid.gridParams.w));
}
