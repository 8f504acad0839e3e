#include "HairGrid.glsl"

// Splats every sample of a segment into the grid as 64-bit fixed point (gValue2.x units per
// cell volume): its mass over the 8 corners of its cell (sum 0) and its moments on the cell's
// lowest corner (sums 1 ..): mass, mass fx, fy, fz and for SelfCollide mass fx², fy², fz², fx fy,
// fx fz, fy fz, mass width (in cells). Static (gFlag.x bit 0) splats charge: gValue2.y per unit
// length times gValue2.z, the strand's factor (gValue2.w, strand data w) and the ramp along the
// segment. SelfCollide splats volume: the widths' section (gFlag.x bit 1, widths in gAux2) or
// gValue2.y and width seed word 7, times gValue2.z. One thread per segment; a run of samples in
// one cell is summed before its atomics, which leaves the sums as they are.
layout(local_size_x = 64) in;

uvec2 runCorner[8];
uvec2 runMoment[11];

void flush(GridHead head, ivec3 c, uint moments) {
    for (uint d = 0u; d < 8u; ++d) {
        if (isZero64(runCorner[d]))
            continue;
        uint n = gridNode(false, head, c + cornerOf(d));
        if (n != kNoNode)
            atomicAdd64(sumWord(n, 0u), runCorner[d]);
        runCorner[d] = zero64();
    }
    uint base = gridNode(false, head, c);
    for (uint e = 0u; e < moments; ++e) {
        if (base != kNoNode && !isZero64(runMoment[e]))
            atomicAdd64(sumWord(base, 1u + e), runMoment[e]);
        runMoment[e] = zero64();
    }
}

void main() {
    uint seg = threadIndex(gl_GlobalInvocationID, 64u);
    if (seg >= gFlag.y)
        return;
    GridHead head = gridHead(false);
    if (head.count == 0u)
        return;
    GridSegment g = gridSegment(seg);
    if (g.m == 0u)
        return;
    bool isStatic = (gFlag.x & 1u) != 0u;
    bool widths = !isStatic && (gFlag.x & 2u) != 0u;
    uint moments = isStatic ? 4u : 11u;
    float h = gValue.y;
    float charge = 0.0;
    float q0 = 0.0;
    float q1 = 0.0;
    if (isStatic) {
        float u = strandData(g.s).w;
        precise float spread = 1.0 + gValue2.w * ((3.0 * u) * u - 1.0);
        charge = max(0.0, spread);
        q0 = max(rampAlong(g.i, g.n), 0.0);
        q1 = max(rampAlong(g.i + 1u, g.n), 0.0);
    }
    float w0 = widths ? uintBitsToFloat(gAux2[g.point]) : 0.0;
    float w1 = widths ? uintBitsToFloat(gAux2[g.point + 1u]) : 0.0;
    float step = divExact(g.chord, float(g.m));

    for (uint d = 0u; d < 8u; ++d)
        runCorner[d] = zero64();
    for (uint e = 0u; e < 11u; ++e)
        runMoment[e] = zero64();
    bool open = false;
    ivec3 run = ivec3(0);
    for (uint j = 0u; j < g.m; ++j) {
        float t;
        vec3 p = gridSample(g, j, t);
        if (!finite3(p))
            continue;
        precise float volume;
        precise float width = 0.0;
        if (isStatic) {
            volume = (((gValue2.y * gValue2.z) * step) * charge) * (q0 * (1.0 - t) + q1 * t);
        } else {
            float area = gValue2.y;
            width = seedFloat(7u);
            if (widths) {
                width = w0 + (w1 - w0) * t;
                area = 0.78539818525314331 * (width * width);
            }
            width = divExact(width, h);
            volume = (area * gValue2.z) * step;
        }
        precise float mass = volume * gValue2.x;
        vec3 f;
        ivec3 c = cellOfGrid(p, head.origin, f);
        if (open && any(notEqual(c, run)))
            flush(head, run, moments);
        open = true;
        run = c;
        for (uint d = 0u; d < 8u; ++d)
            runCorner[d] = add64(runCorner[d], fixedOf(cornerWeight(f, d) * mass));
        precise float m[11];
        m[0] = mass;
        m[1] = mass * f.x;
        m[2] = mass * f.y;
        m[3] = mass * f.z;
        m[4] = mass * (f.x * f.x);
        m[5] = mass * (f.y * f.y);
        m[6] = mass * (f.z * f.z);
        m[7] = mass * (f.x * f.y);
        m[8] = mass * (f.x * f.z);
        m[9] = mass * (f.y * f.z);
        m[10] = mass * width;
        for (uint e = 0u; e < moments; ++e)
            runMoment[e] = add64(runMoment[e], fixedOf(m[e]));
    }
    if (open)
        flush(head, run, moments);
}
