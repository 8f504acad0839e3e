// One group: the longest of the listed strands (gAux0 words gAux.x onwards, gAux.y of them)
// into gOut word 0; 0 for an empty list.
layout(local_size_x = 256) in;

shared float longestOf[256];

void main() {
    uint l = gl_LocalInvocationIndex;
    float longest = 0.0;
    for (uint j = l; j < gAux.y; j += 256u) {
        uint s = gAux0[gAux.x + j];
        longest = max(longest, strandLength(strandBegin(s), strandCountOf(s)));
    }
    longestOf[l] = longest;
    memoryBarrierShared();
    barrier();
    for (uint stride = 128u; stride > 0u; stride >>= 1) {
        if (l < stride)
            longestOf[l] = max(longestOf[l], longestOf[l + stride]);
        memoryBarrierShared();
        barrier();
    }
    if (l == 0u)
        gOut[0] = floatBitsToUint(longestOf[0]);
}
