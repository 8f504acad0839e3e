// The look code carries iridescence below 3.5, else 4 + wetness steps of 0.001 + half the
// iridescence.
vec2 decodeLookCode(float a) {
    if (a < 3.5)
        return vec2(clamp(a, 0.0, 1.0), 0.0);
    float x = a - 4.0;
    float q = floor(x);
    return vec2(clamp(2.0 * (x - q), 0.0, 1.0), clamp(0.001 * q, 0.0, 1.0));
}
