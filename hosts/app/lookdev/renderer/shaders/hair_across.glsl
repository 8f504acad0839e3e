// The sideways direction of a fibre seen along its own tangent.
vec3 hairAcrossFallback(vec3 t) {
    return abs(t.y) < 0.9 ? cross(t, vec3(0.0, 1.0, 0.0)) : cross(t, vec3(1.0, 0.0, 0.0));
}
