// The line frame (normal, tangent, side) of point p.
layout(local_size_x = 256) in;

void main() {
    uint p = threadIndex(gl_GlobalInvocationID, 256u);
    if (p >= gPointCount)
        return;
    PointAt at = pointAt(p);
    storeLineFrame(p, lineFrame(strandDifference(at.begin, at.n, at.i), at.n, rootNormalOf(at.s)));
}
