// Point p moved from the first input (gIn) toward the second (gAux0).
layout(local_size_x = 256) in;

void main() {
    uint p = threadIndex(gl_GlobalInvocationID, 256u);
    if (p >= gPointCount)
        return;
    PointAt at = pointAt(p);
    storePoint(p, blendAt(at.s, at.i, at.n, p));
}
