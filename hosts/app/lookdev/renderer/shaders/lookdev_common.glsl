// Helpers the hair and surface models share; they read the Frame block. Needs
// lookdev_flags.glsl.
const float lookdevPi = 3.14159265;

// A tuning value replaces its constant when it is above 0.
float tuned(float value, float fallback) {
    return value > 0.0 ? value : fallback;
}

float gaussianLobe(float width, float x) {
    return exp(-x * x / (2.0 * width * width)) / (2.5066283 * width);
}

// The four deep opacity layers hold the hair counts at depths t, 2t, 4t and 8t past the front.
float countFromLayers(float d, float t, vec4 layers) {
    if (d <= 0.0)
        return 0.0;
    if (d < t)
        return layers.x * (d / t);
    if (d < 2.0 * t)
        return mix(layers.x, layers.y, (d - t) / t);
    if (d < 4.0 * t)
        return mix(layers.y, layers.z, (d - 2.0 * t) / (2.0 * t));
    if (d < 8.0 * t)
        return mix(layers.z, layers.w, (d - 4.0 * t) / (4.0 * t));
    return layers.w;
}

bool insideUnit(vec2 uv) {
    return uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0;
}

vec2 projectToMap(mat4 viewProj, vec3 position) {
    vec4 clip = viewProj * vec4(position, 1.0);
    vec2 uv = clip.xy / clip.w * 0.5 + 0.5;
    if (frame.domParams2.y > 0.5)
        uv.y = 1.0 - uv.y;
    return uv;
}

// The environment's irradiance from its nine coefficients, scaled by the environment strength.
vec3 shIrradiance(vec3 n) {
    vec3 e = frame.sh[0].xyz + frame.sh[1].xyz * n.y + frame.sh[2].xyz * n.z
             + frame.sh[3].xyz * n.x + frame.sh[4].xyz * n.x * n.y + frame.sh[5].xyz * n.y * n.z
             + frame.sh[6].xyz * n.z * n.z + frame.sh[7].xyz * n.x * n.z
             + frame.sh[8].xyz * (n.x * n.x - n.y * n.y);
    return max(e, vec3(0.0)) * frame.env.x;
}

// The optical count of c hairs: linear in c with a soft start for the first few.
float shadowCount(float c, float hairsPerCount) {
    float n = max(c, 0.0);
    return hairsPerCount * n + 0.33 * (1.0 - exp(-n / 0.18));
}

vec3 rotateAboutVertical(vec3 d, float angle) {
    float c = cos(angle);
    float s = sin(angle);
    return vec3(c * d.x - s * d.z, d.y, s * d.x + c * d.z);
}

vec2 latLongUv(vec3 d) {
    return vec2(atan(d.x, -d.z) / (2.0 * lookdevPi) + 0.5, acos(clamp(d.y, -1.0, 1.0)) / lookdevPi);
}
