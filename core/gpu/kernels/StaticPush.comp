#include "HairGrid.glsl"

// Static's bend, per strand: each point past the root is pulled by the field and puffed from
// the local centre of charge (records in gAux0, walls in gAux2), by 48 times the amount (mapped
// slot 0 times gValue.x), the strand's charge and the ramp, softly capped at 0.4 of the strand's
// length; the pulls' force and torque about the root then bend the strand joint by joint, each
// turn below pi len / length. The moves to the bent strand go to gOut2 from the first bent
// point, whose index takes the place of the strand's first move (its point count when nothing
// bends). The strand is copied to gOut first.
layout(local_size_x = 64) in;

// Clamped: drivers that take tanh through exponentials give NaN for a large argument.
float softTanh(float x) { return tanh(clamp(x, -10.0, 10.0)); }

vec3 withoutAlong(vec3 v, vec3 unit) { return v - unit * dot(v, unit); }

vec3 staticMove(GridHead head, vec3 p, vec3 before, float q, vec3 own, float most) {
    vec3 heading = normalized(p - before);
    vec3 side = withoutAlong(own, heading) * (0.25 * gValue.y);
    vec3 f;
    ivec3 c = cellOfGrid(p, head.origin, f);
    vec3 push = vec3(0.0);
    vec3 local = vec3(0.0);
    vec3 normal = vec3(0.0);
    for (uint d = 0u; d < 8u; ++d) {
        ivec3 corner = c + cornerOf(d);
        uint node = gridNode(false, head, corner);
        if (node == kNoNode)
            continue;
        float w = cornerWeight(f, d);
        push += vec3(recordIn(node, 5u), recordIn(node, 6u), recordIn(node, 7u)) * w;
        float density = recordIn(node, 11u);
        if (density > 0.0) {
            vec3 chargeCentre = vec3(recordIn(node, 8u), recordIn(node, 9u), recordIn(node, 10u));
            local += (p - chargeCentre + side) * (w * density);
        }
        float height;
        vec3 wall;
        if (gridWall(corner + head.origin, height, wall))
            normal += wall * w;
    }
    local = withoutAlong(local, heading);
    if (len3(push) > 0.0)
        local = withoutAlong(local, normalized(push));
    push += local;
    if (len3(normal) > 0.0) {
        vec3 up = normalized(normal);
        if (dot(push, up) < 0.0)
            push = withoutAlong(push, up);
    }
    vec3 move = push * q;
    float size = len3(move);
    if (!(size > 0.0) || !finiteFloat(size))
        return vec3(0.0);
    return move * (softTanh(size / most) * most / size);
}

vec3 moveAt(uint p) {
    return uintBitsToFloat(uvec3(gOut2[3u * p], gOut2[3u * p + 1u], gOut2[3u * p + 2u]));
}

// The share of the strand's length around point i: half its two segments.
float shareAt(uint begin, uint i, uint n, float fullLength) {
    float next = i + 1u < n ? apartExact(loadPoint(begin + i + 1u), loadPoint(begin + i)) : 0.0;
    return 0.5 * (apartExact(loadPoint(begin + i), loadPoint(begin + i - 1u)) + next) / fullLength;
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint begin = strandBegin(s);
    uint n = strandCountOf(s);
    copyStrand(begin, n);
    if (n == 0u)
        return;
    gOut2[3u * begin] = n;
    vec4 data = strandData(s);
    float charge = max(0.0, 1.0 + gValue2.w * ((3.0 * data.w) * data.w - 1.0));
    float amount = n >= 2u ? 48.0 * max(fieldAt(0u, gValue.x, s, begin), 0.0) * charge : 0.0;
    float fullLength = 0.0;
    for (uint i = 1u; i < n; ++i)
        fullLength += apartExact(loadPoint(begin + i), loadPoint(begin + i - 1u));
    float most = 0.4 * fullLength;
    GridHead head = gridHead(false);
    if (!(amount > 0.0) || !(most > 0.0) || head.count == 0u)
        return;
    for (uint i = 0u; i < n; ++i)
        if (!finite3(loadPoint(begin + i)))
            return;

    vec3 root = loadPoint(begin);
    vec3 force = vec3(0.0);
    vec3 torque = vec3(0.0);
    bool moved = false;
    for (uint i = 1u; i < n; ++i) {
        vec3 p = loadPoint(begin + i);
        float q = amount * max(rampAlong(i, n), 0.0);
        vec3 move = q > 0.0 ? staticMove(head, p, loadPoint(begin + i - 1u), q, data.xyz, most)
                            : vec3(0.0);
        storePoint2(begin + i, move);
        moved = moved || hasLength(move);
        vec3 part = move * shareAt(begin, i, n, fullLength);
        force += part;
        torque += cross(p - root, part);
    }
    if (!moved)
        return;

    vec4 turn = vec4(0.0, 0.0, 0.0, 1.0);
    vec3 bent = root;
    vec3 forceBefore = vec3(0.0);
    vec3 torqueBefore = vec3(0.0);
    uint first = n;
    float cubed = fullLength * fullLength * fullLength;
    for (uint i = 1u; i < n; ++i) {
        vec3 p = loadPoint(begin + i);
        vec3 previous = loadPoint(begin + i - 1u);
        vec3 segment = p - previous;
        float len = len3(segment);
        if (len > 0.0) {
            vec3 moment = torque - torqueBefore - cross(previous - root, force - forceBefore);
            float m = len3(moment);
            float cap = 3.14159274 * len / fullLength;
            float raw = 8.0 * m * len / cubed;
            if (raw > 0.0 && finiteFloat(raw)) {
                turn = turnThen(turn, turnAboutAxis(moment / m, cap * softTanh(raw / cap)));
                first = min(first, i);
            }
            bent += turnApplied(turn, segment / len) * len;
        }
        vec3 part = moveAt(begin + i) * shareAt(begin, i, n, fullLength);
        forceBefore += part;
        torqueBefore += cross(p - root, part);
        storePoint2(begin + i, i >= first ? bent - p : vec3(0.0));
    }
    gOut2[3u * begin] = first;
}
