#version 440
#extension GL_GOOGLE_include_directive : require

// One thread per voxel: the 3 x 3 x 3 binomial blur of the voxel counts, as a density.
#include "voxel_grid.glsl"

layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;

layout(std430, binding = 4) readonly buffer Density {
    uint density[];
} voxels;

layout(r32f, binding = 5) uniform writeonly image3D densityVolume;

void main() {
    ivec3 v = ivec3(gl_GlobalInvocationID);
    if (!insideGrid(v))
        return;
    float sum = 0.0;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                ivec3 q = v + ivec3(dx, dy, dz);
                if (!insideGrid(q))
                    continue;
                float weight = (dx == 0 ? 2.0 : 1.0) * (dy == 0 ? 2.0 : 1.0) * (dz == 0 ? 2.0 : 1.0);
                sum += weight * float(voxels.density[voxelIndex(q)]);
            }
    imageStore(densityVolume, v, vec4(sum / (64.0 * grid.gridParams.z)));
}
