#include "HairGrid.glsl"

// Splats every sample of a segment into the grid as 64-bit fixed point (gValue2.x units per
// cell volume): its mass over the 8 corners of its cell (sum 0) and its moments on the cell's
// lowest corner (sums 1 ..): mass, mass fx, fy, fz and for SelfCollide mass fx^2, fy^2, fz^2,
// fx fy, fx fz, fy fz, mass width (in cells). Static (gFlag.x bit 0) splats charge: gValue2.y
// per unit length times gValue2.z, the strand's factor (gValue2.w, strand data w) and the ramp
// along the segment. SelfCollide splats volume: the widths' section (gFlag.x bit 1, widths in
// gAux2) or gValue2.y and width seed word 7, times gValue2.z. One thread per segment.
layout(local_size_x = 64) in;

const uint kCornerSteps[8] = uint[8](0u, 1u, 4u, 5u, 16u, 17u, 20u, 21u);

void addTo(uint n, uint e, float amount) {
    uvec2 v = fixedOf(amount);
    if (!isZero64(v))
        atomicAdd64(sumWord(n, e), v);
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
            width /= h;
            volume = (area * gValue2.z) * step;
        }
        precise float mass = volume * gValue2.x;
        vec3 f;
        ivec3 c = cellOfGrid(p, head.origin, f);
        uint base = gridNode(false, head, c);
        // A cell inside one block reaches its corners by fixed steps from its lowest one.
        bool oneBlock = base != kNoNode && all(notEqual(c & 3, ivec3(3)));
        for (uint d = 0u; d < 8u; ++d) {
            uint n = oneBlock ? base + kCornerSteps[d] : gridNode(false, head, c + cornerOf(d));
            if (n != kNoNode)
                addTo(n, 0u, cornerWeight(f, d) * mass);
        }
        if (base == kNoNode)
            continue;
        addTo(base, 1u, mass);
        addTo(base, 2u, mass * f.x);
        addTo(base, 3u, mass * f.y);
        addTo(base, 4u, mass * f.z);
        if (isStatic)
            continue;
        addTo(base, 5u, mass * (f.x * f.x));
        addTo(base, 6u, mass * (f.y * f.y));
        addTo(base, 7u, mass * (f.z * f.z));
        addTo(base, 8u, mass * (f.x * f.y));
        addTo(base, 9u, mass * (f.x * f.z));
        addTo(base, 10u, mass * (f.y * f.z));
        addTo(base, 11u, mass * width);
    }
}
