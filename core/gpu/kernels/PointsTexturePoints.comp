// The two point-texture texels of point p.
layout(local_size_x = 256) in;

void main() {
    uint p = threadIndex(gl_GlobalInvocationID, 256u);
    if (p >= gPointCount)
        return;
    PointAt at = pointAt(p);
    storePointTexels(at.s, p, loadPoint(p), strandDifference(at.begin, at.n, at.i));
}
