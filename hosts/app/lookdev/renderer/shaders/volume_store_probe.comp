#version 440

// Writes 1 + the voxel's index into every voxel of a 2 x 2 x 2 volume.
layout(local_size_x = 2, local_size_y = 2, local_size_z = 2) in;

layout(r32f, binding = 5) uniform writeonly image3D probeVolume;

void main() {
    ivec3 v = ivec3(gl_GlobalInvocationID);
    imageStore(probeVolume, v, vec4(float(1 + v.x + 2 * v.y + 4 * v.z)));
}
