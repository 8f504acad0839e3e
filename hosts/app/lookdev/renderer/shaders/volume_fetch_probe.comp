#version 440

// Copies the volume into the buffer voxel by voxel, x fastest.
layout(local_size_x = 2, local_size_y = 2, local_size_z = 2) in;

layout(binding = 6) uniform sampler3D probeVolume;

layout(std430, binding = 4) buffer Fetched {
    float values[];
} fetched;

void main() {
    ivec3 v = ivec3(gl_GlobalInvocationID);
    ivec3 size = textureSize(probeVolume, 0);
    if (any(greaterThanEqual(v, size)))
        return;
    fetched.values[(v.z * size.y + v.y) * size.x + v.x] = texelFetch(probeVolume, v, 0).r;
}
