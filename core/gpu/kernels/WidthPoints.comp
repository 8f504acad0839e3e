// The width of point p into gOut. The segment lengths are summed from the root in Width's
// order, so both kernels give the same bits.
layout(local_size_x = 256) in;

void main() {
    uint p = threadIndex(gl_GlobalInvocationID, 256u);
    if (p >= gPointCount)
        return;
    PointAt at = pointAt(p);
    float total = 0.0;
    float along = 0.0;
    vec3 previous = loadPoint(at.begin);
    for (uint k = 1u; k < at.n; ++k) {
        vec3 point = loadPoint(at.begin + k);
        total += len3(point - previous);
        previous = point;
        if (k == at.i)
            along = total;
    }
    gOut[p] = floatBitsToUint(widthAt(at.s, p, at.i, at.n, along, total, widthVary(at.s)));
}
