// The widths of strand s's points into gOut, one float per point; the points stay. The running
// arc lengths go into gOut first: each point is loaded once, and the last of them is the
// strand's length summed in strandLength's order.
layout(local_size_x = 64) in;

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    if (n == 0u)
        return;
    float along = 0.0;
    vec3 previous = loadPoint(b);
    gOut[b] = floatBitsToUint(along);
    for (uint k = 1u; k < n; ++k) {
        vec3 point = loadPoint(b + k);
        along += len3(point - previous);
        previous = point;
        gOut[b + k] = floatBitsToUint(along);
    }
    float vary = widthVary(s);
    for (uint k = 0u; k < n; ++k)
        gOut[b + k] =
            floatBitsToUint(widthAt(s, b + k, k, n, uintBitsToFloat(gOut[b + k]), along, vary));
}
