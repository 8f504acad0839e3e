// Turns every strand's points about the axis curve of its group, by the twist amount times the
// axis's length, along the strand and its profile.
layout(local_size_x = 64) in;

vec3 axisPoint(uint a, uint k) {
    uint w = 3u * (32u * a + k);
    return uintBitsToFloat(uvec3(gAux1[w], gAux1[w + 1u], gAux1[w + 2u]));
}

// Axis a at share t (clamped to 0 to 1), linear between its points.
vec3 axisAt(uint a, float t) {
    float x = clamp(t, 0.0, 1.0) * 31.0;
    uint k = x > 0.0 ? min(uint(x), 30u) : 0u;
    vec3 p0 = axisPoint(a, k);
    return p0 + (axisPoint(a, k + 1u) - p0) * (x - float(k));
}

// The axis whose first point lies nearest the root; the first of equals.
uint nearestAxis(vec3 root, uint count) {
    uint best = 0u;
    float bestDistance = infinity();
    for (uint a = 0u; a < count; ++a) {
        precise vec3 d = root - axisPoint(a, 0u);
        float distance = exactDot(d, d);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = a;
        }
    }
    return best;
}

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint begin = strandBegin(s);
    uint n = strandCountOf(s);
    uint count = gFlag.y;
    uint a = gAux0[4u * s];
    if (n >= 2u && gFlag.x != 0u && count > 0u) {
        uvec3 recorded = uvec3(gAux0[4u * s + 1u], gAux0[4u * s + 2u], gAux0[4u * s + 3u]);
        vec3 root = loadPoint(begin);
        if (any(notEqual(floatBitsToUint(root), recorded)))
            a = nearestAxis(root, count);
    }
    float rate = n >= 2u && a < count
                     ? kTwoPi * fieldAt(0u, gValue.x, s, 0u) * uintBitsToFloat(gAux1[96u * count + a])
                     : 0.0;
    if (rate == 0.0) {
        copyStrand(begin, n);
        return;
    }
    storePoint(begin, loadPoint(begin));
    float h = gValue2.x;
    for (uint i = 1u; i < n; ++i) {
        vec3 p = loadPoint(begin + i);
        float t = paramAt(i, n);
        vec3 centre = axisAt(a, t);
        vec3 tangent = axisAt(a, min(t + h, 1.0)) - axisAt(a, max(t - h, 0.0));
        float reach = len3(tangent);
        if (reach < 1e-8) {
            storePoint(begin + i, p);
            continue;
        }
        storePoint(begin + i,
                   centre + twistAbout(tangent / reach, p - centre, rate * t * rampAlong(i, n)));
    }
}
