#version 440
#extension GL_GOOGLE_include_directive : require

// One thread per hair segment splats its projected area, per voxel face area, into the voxels
// its samples fall in.
#include "voxel_grid.glsl"
#include "hair_texels.glsl"

layout(local_size_x = 256) in;

layout(std430, binding = 4) buffer Density {
    uint density[];
} voxels;

// Counts stop growing here: 2^31 of headroom covers the adds that race past the test.
const uint saturatedCount = 0x80000000u;

void main() {
    uint p = gl_GlobalInvocationID.y * grid.gridCounts.y + gl_GlobalInvocationID.x;
    if (p >= grid.gridCounts.x)
        return;
    int point = int(p);
    vec4 a0 = hairTexel(pointsTexture, 2 * point);
    if (lastPointOfStrand(point, a0))
        return;
    vec4 a1 = hairTexel(pointsTexture, 2 * point + 1);
    vec4 b0 = hairTexel(pointsTexture, 2 * point + 2);
    vec4 b1 = hairTexel(pointsTexture, 2 * point + 3);
    float cell = grid.gridLo.w;
    float len = distance(a0.xyz, b0.xyz);
    int n = clamp(int(ceil(len / cell)), 1, 256);
    float scale = grid.gridParams.x * grid.gridParams.y * (len / float(n)) / (cell * cell)
                  * grid.gridParams.z;
    for (int k = 0; k < n; ++k) {
        float t = (float(k) + 0.5) / float(n);
        ivec3 v = ivec3(floor((mix(a0.xyz, b0.xyz, t) - grid.gridLo.xyz) / cell));
        if (!insideGrid(v))
            continue;
        uint at = voxelIndex(v);
        if (voxels.density[at] < saturatedCount)
            atomicAdd(voxels.density[at],
                      uint(min(round(mix(a1.w, b1.w, t) * scale), 2147483647.0)));
    }
}
