// The Grid block of the voxel kernels at binding 1, laid out as lookdev::Grid.
layout(std140, binding = 1) uniform Grid {
    vec4 gridLo;
    vec4 gridParams;
    uvec4 gridDims;
    uvec4 gridCounts;
    vec4 gridToward;
} grid;

bool insideGrid(ivec3 v) {
    return all(greaterThanEqual(v, ivec3(0))) && all(lessThan(v, ivec3(grid.gridDims.xyz)));
}

uint voxelIndex(ivec3 v) {
    return (uint(v.z) * grid.gridDims.y + uint(v.y)) * grid.gridDims.x + uint(v.x);
}
