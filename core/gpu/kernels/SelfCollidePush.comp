#include "HairGrid.glsl"

// Pass gFlag.w of SelfCollide, per strand: each point past the root moves down the potential's
// gradient and away from the centre of any layer it lies in (records in gAux0), by the amount
// (mapped slot 0 times gValue.x, within 0 to 1) times the ramp, at most h. The moves go to
// gOut2 from the first point that moves, whose index takes the place of the strand's first
// move (its point count when nothing moves). The first pass copies the strand to gOut.
layout(local_size_x = 64) in;

vec3 collideMove(GridHead head, uint i, uint n, vec3 p, float amount, float own) {
    float along = amount * clamp01(rampAlong(i, n));
    if (!(along > 0.0))
        return vec3(0.0);
    vec3 f;
    ivec3 c = cellOfGrid(p, head.origin, f);
    precise vec3 move = vec3(0.0);
    bool used = false;
    for (uint d = 0u; d < 8u; ++d) {
        uint node = gridNode(false, head, c + cornerOf(d));
        if (node == kNoNode)
            continue;
        vec3 gradient = vec3(recordIn(node, 9u), recordIn(node, 10u), recordIn(node, 11u));
        float spread = recordIn(node, 8u);
        bool pushes = hasLength(gradient);
        if (!pushes && !(spread > 0.0))
            continue;
        used = true;
        float w = cornerWeight(f, d);
        move -= gradient * w;
        if (spread > 0.0) {
            vec3 axis = vec3(recordIn(node, 2u), recordIn(node, 3u), recordIn(node, 4u));
            vec3 centre = vec3(recordIn(node, 5u), recordIn(node, 6u), recordIn(node, 7u));
            move += axis * (spread * (dot(axis, p - centre) + own) * w);
        }
    }
    if (!used)
        return vec3(0.0);
    vec3 scaled = move * along;
    float size = len3(scaled);
    if (!(size > 0.0))
        return vec3(0.0);
    return size > gValue.y ? scaled * (gValue.y / size) : scaled;
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint begin = strandBegin(s);
    uint n = strandCountOf(s);
    if (gFlag.w == 0u)
        copyStrand(begin, n);
    if (n == 0u)
        return;
    gOut2[3u * begin] = n;
    if (n < 2u)
        return;
    float amount = clamp01(fieldAt(0u, gValue.x, s, begin));
    GridHead head = gridHead(false);
    if (!(amount > 0.0) || head.count == 0u)
        return;
    for (uint k = 0u; k < n; ++k)
        if (!finite3(loadOut(begin + k)))
            return;
    float own = strandData(s).x * gValue.y;
    uint from = n;
    for (uint i = 1u; i < n; ++i) {
        vec3 move = collideMove(head, i, n, loadOut(begin + i), amount, own);
        if (from == n && hasLength(move))
            from = i;
        if (from < n)
            storePoint2(begin + i, move);
    }
    gOut2[3u * begin] = from;
}
