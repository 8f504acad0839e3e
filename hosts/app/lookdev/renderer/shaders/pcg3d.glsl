// The PCG3D hash: three well mixed 32-bit values from three inputs.
uvec3 pcg3d(uvec3 v) {
    v = v * 1664525u + 1013904223u;
    v.x += v.y * v.z;
    v.y += v.z * v.x;
    v.z += v.x * v.y;
    v ^= v >> 16u;
    v.x += v.y * v.z;
    v.y += v.z * v.x;
    v.z += v.x * v.y;
    return v;
}

vec3 pcg3dUniform(uvec3 seed) {
    return vec3(pcg3d(seed)) * (1.0 / 4294967296.0);
}
