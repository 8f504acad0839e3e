// Runs one field program for strand s on the points the run has made so far and writes the
// mapped param's value to gOut word gFlag.y + s. Operators and functions take NaN and the
// edge cases as the CPU's expression interpreter does, by bit tests where a compiler could
// drop a NaN comparison.
layout(local_size_x = 64) in;

const uint measuresBit = 1u;
const uint longestBit = 2u;
const uint liftBit = 8u;

bool eitherNaN(float a, float b) { return isNaNBits(a) || isNaNBits(b); }

bool nonZero(float v) { return (floatBitsToUint(v) & 0x7fffffffu) != 0u; }

bool isWhole(float v) { return finiteFloat(v) && floor(v) == v; }

// The C library's pow for floats.
float powerOf(float a, float b) {
    if (!nonZero(b) || a == 1.0)
        return 1.0;
    if (eitherNaN(a, b))
        return uintBitsToFloat(0x7fc00000u);
    if (!finiteFloat(b)) {
        float magnitude = abs(a);
        if (magnitude == 1.0)
            return 1.0;
        return (magnitude > 1.0) == (b > 0.0) ? infinity() : 0.0;
    }
    if (!nonZero(a))
        return b > 0.0 ? 0.0 : infinity();
    if (a > 0.0)
        return exp2(b * log2(a));
    if (!isWhole(b))
        return uintBitsToFloat(0x7fc00000u);
    float magnitude = exp2(b * log2(-a));
    bool odd = abs(b) < 16777216.0 && fract(b * 0.5) != 0.0;
    return odd ? -magnitude : magnitude;
}

float binaryOf(uint code, float a, float b) {
    switch (code) {
    case 0u: return a + b;
    case 1u: return a - b;
    case 2u: return a * b;
    case 3u: return nonZero(b) ? a / b : 0.0;
    case 4u: return powerOf(a, b);
    case 5u: return !eitherNaN(a, b) && a < b ? 1.0 : 0.0;
    case 6u: return !eitherNaN(a, b) && a <= b ? 1.0 : 0.0;
    case 7u: return !eitherNaN(a, b) && a > b ? 1.0 : 0.0;
    case 8u: return !eitherNaN(a, b) && a >= b ? 1.0 : 0.0;
    case 9u: return !eitherNaN(a, b) && a == b ? 1.0 : 0.0;
    case 10u: return eitherNaN(a, b) || a != b ? 1.0 : 0.0;
    default: return 0.0;
    }
}

float clampBetween(float x, float lo, float hi) {
    float l = hi < lo ? hi : lo;
    float h = hi < lo ? lo : hi;
    return x < l ? l : (x > h ? h : x);
}

float clampUnit(float x) { return x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x); }

float linearstepOf(float e0, float e1, float x) {
    if (e0 == e1)
        return e0 > x ? 0.0 : 1.0;
    return clampBetween((x - e0) / (e1 - e0), 0.0, 1.0);
}

float biasOf(float x, float b) {
    if (!(x > 0.0) || !(b > 0.0))
        return 0.0;
    if (b >= 1.0)
        return 1.0;
    return powerOf(x, log(b) / log(0.5));
}

float roundAway(float x) {
    float t = trunc(x);
    return abs(x - t) >= 0.5 ? t + sign(x) : t;
}

// atan2 with the C library's answers where both arguments are zero.
float atan2Of(float y, float x) {
    if (nonZero(y) || nonZero(x))
        return atan(y, x);
    bool negativeX = (floatBitsToUint(x) & 0x80000000u) != 0u;
    float angle = negativeX ? 3.14159274 : 0.0;
    return (floatBitsToUint(y) & 0x80000000u) != 0u ? -angle : angle;
}

// Through the arctangent: the drivers' own asin and acos can be off by 1e-4.
float asinOf(float x) { return atan2Of(x, sqrt((1.0 - x) * (1.0 + x))); }
float acosOf(float x) { return atan2Of(sqrt((1.0 - x) * (1.0 + x)), x); }

float functionOf(uint code, float a0, float a1, float a2, float a3, float a4) {
    switch (code) {
    case 0u: return sin(a0);
    case 1u: return cos(a0);
    case 2u: return tan(a0);
    case 3u: return asinOf(clampUnit(a0));
    case 4u: return acosOf(clampUnit(a0));
    case 5u: return atan(a0);
    case 6u: return abs(a0);
    case 7u: return a0 > 0.0 ? sqrt(a0) : 0.0;
    case 8u: return floor(a0);
    case 9u: return ceil(a0);
    case 10u: return a0 - floor(a0);
    case 11u: return exp(a0);
    case 12u: return a0 > 0.0 ? log(a0) : 0.0;
    case 13u: return a0 > 0.0 ? 1.0 : (a0 < 0.0 ? -1.0 : 0.0);
    case 14u: return powerOf(a0, a1);
    case 15u: return atan2Of(a0, a1);
    case 16u: return a0 > a1 ? a1 : a0;
    case 17u: return a1 > a0 ? a1 : a0;
    case 18u: return a1 == 0.0 ? 0.0 : a0 - floor(a0 / a1) * a1;
    case 19u: return a0 > a1 ? 0.0 : 1.0;
    case 20u: return clampBetween(a0, a1, a2);
    case 21u: return (a1 - a0) * a2 + a0;
    case 22u: {
        float t = linearstepOf(a0, a1, a2);
        return a0 == a1 ? t : t * t * (3.0 - 2.0 * t);
    }
    case 23u: return roundAway(a0);
    case 24u: return trunc(a0);
    case 25u: return a0 * 0.0174532924;
    case 26u: return a0 * 57.2957764;
    case 27u: return a0 > 0.0 && a1 > 0.0 ? powerOf(a0, 1.0 / a1) : 0.0;
    case 28u: return biasOf(a0, a1);
    case 29u: return a0 < 0.5 ? 0.5 * biasOf(2.0 * a0, 1.0 - a1)
                              : 1.0 - 0.5 * biasOf(2.0 - 2.0 * a0, 1.0 - a1);
    case 30u: return (a1 - a0) * a2 + a0;
    case 31u: return linearstepOf(a0, a1, a2);
    case 32u: return a2 == a1 ? a3 : (a0 - a1) / (a2 - a1) * (a4 - a3) + a3;
    default: return 0.0;
    }
}

float finiteOrZero(float v) { return finiteFloat(v) ? v : 0.0; }

void main() {
    uint s = threadIndex(gl_GlobalInvocationID, 64u);
    if (s >= gStrandCount)
        return;
    uint row = gAux.z + s * gAux.w;
    float m[8] = float[8](0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    uint n = strandCountOf(s);
    if ((gFlag.x & measuresBit) != 0u && n >= 1u) {
        uint begin = strandBegin(s);
        vec3 tip = loadPoint(begin + n - 1u);
        vec3 span = tip - loadPoint(begin);
        m[0] = strandLength(begin, n);
        m[2] = len3(span);
        m[3] = m[0] > 1e-8 ? m[2] / m[0] : 1.0;
        if ((gFlag.x & liftBit) != 0u) {
            vec3 normal = uintBitsToFloat(uvec3(gAux0[row], gAux0[row + 1u], gAux0[row + 2u]));
            m[4] = m[2] > 1e-8 && len3(normal) > 0.0 ? dot(span, normalized(normal)) / m[2] : 0.0;
        }
        m[5] = tip.x;
        m[6] = tip.y;
        m[7] = tip.z;
    }
    if ((gFlag.x & (measuresBit | longestBit)) == (measuresBit | longestBit))
        m[1] = uintBitsToFloat(gAux2[0]);

    float stack[16];
    for (uint k = 0u; k < 16u; ++k)
        stack[k] = 0.0;
    uint top = 0u;
    for (uint o = 0u; o < gAux.y; ++o) {
        uint at = gAux.x + 4u * o;
        uint op = gAux0[at];
        uint code = gAux0[at + 1u];
        uint operand = gAux0[at + 3u];
        switch (op) {
        case 0u:
            stack[top++] = uintBitsToFloat(gAux0[at + 2u]);
            break;
        case 1u:
            stack[top++] = m[min(code, 7u)];
            break;
        case 2u:
            stack[top++] = uintBitsToFloat(gAux0[row + operand]);
            break;
        case 3u:
            stack[top++] = uintBitsToFloat(gAux1[s]);
            break;
        case 4u:
            stack[top - 1u] = -stack[top - 1u];
            break;
        case 5u:
            --top;
            stack[top - 1u] = binaryOf(code, stack[top - 1u], stack[top]);
            break;
        case 6u:
            stack[top - 3u] = nonZero(stack[top - 3u]) ? stack[top - 2u] : stack[top - 1u];
            top -= 2u;
            break;
        default: {
            uint base = top - operand;
            float a1 = operand > 1u ? stack[base + 1u] : 0.0;
            float a2 = operand > 2u ? stack[base + 2u] : 0.0;
            float a3 = operand > 3u ? stack[base + 3u] : 0.0;
            float a4 = operand > 4u ? stack[base + 4u] : 0.0;
            stack[base] = finiteOrZero(functionOf(code, stack[base], a1, a2, a3, a4));
            top = base + 1u;
            break;
        }
        }
    }
    float r = finiteOrZero(top > 0u ? stack[top - 1u] : 0.0);
    gOut[gFlag.y + s] = floatBitsToUint(gValue2.x + (gValue2.y - gValue2.x) * r);
}
