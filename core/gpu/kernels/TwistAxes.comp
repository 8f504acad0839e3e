// The axis of every clump a Twist turns about: the mean of its members at 32 shares of their
// point sequences, then the axis's length. 32 threads per axis (one per point), two per group.
layout(local_size_x = 64) in;

shared vec3 sAxis[64];

vec3 meanMemberPoint(uint axis, float t) {
    uint count = gFlag.y;
    uint first = gAux0[axis];
    uint end = gAux0[axis + 1u];
    precise vec3 sum = vec3(0.0);
    for (uint m = first; m < end; ++m) {
        uint strand = gAux0[count + 1u + m];
        uint n = strandCountOf(strand);
        uint begin = strandBegin(strand);
        if (n == 1u) {
            sum = sum + loadPoint(begin);
        } else if (n >= 2u) {
            // pointAlongIn's blend, as the CPU rounds it: one step from the lower point.
            precise float x = float(n - 1u) * t;
            uint i = x <= 0.0 ? 0u : min(uint(x), n - 2u);
            precise float f = x - float(i);
            sum = sum + vlerpExact(loadPoint(begin + i), loadPoint(begin + i + 1u), f);
        }
    }
    return end > first ? divideBy(sum, float(end - first), true) : sum;
}

void main() {
    uint x = gl_LocalInvocationID.x;
    uint group = gl_WorkGroupID.y * gDispatch.x + gl_WorkGroupID.x;
    uint k = x % 32u;
    uint axis = 2u * group + x / 32u;
    uint count = gFlag.y;
    bool live = axis < count;
    sAxis[x] = live ? meanMemberPoint(axis, divExact(float(k), 31.0)) : vec3(0.0);
    barrier();
    if (!live)
        return;
    vec3 p = sAxis[x];
    uint w = 3u * (32u * axis + k);
    gOut[w] = floatBitsToUint(p.x);
    gOut[w + 1u] = floatBitsToUint(p.y);
    gOut[w + 2u] = floatBitsToUint(p.z);
    if (k != 0u)
        return;
    precise float total = 0.0;
    for (uint j = 1u; j < 32u; ++j)
        total = total + apartExact(sAxis[x + j], sAxis[x + j - 1u]);
    gOut[96u * count + axis] = floatBitsToUint(total);
}
