// The hair data textures the kernels read, 4096 texels wide.
layout(binding = 2) uniform sampler2D pointsTexture;
layout(binding = 3) uniform sampler2D strandsTexture;

vec4 hairTexel(sampler2D data, int k) {
    return texelFetch(data, ivec2(k % 4096, k / 4096), 0);
}

// Whether point p is its strand's last, which starts no segment.
bool lastPointOfStrand(int p, vec4 pointTexel) {
    int strand = int(pointTexel.w + 0.5);
    vec4 d0 = hairTexel(strandsTexture, 3 * strand);
    vec4 d1 = hairTexel(strandsTexture, 3 * strand + 1);
    return p >= int(d0.w + 0.5) + int(d1.w + 0.5) - 1;
}
