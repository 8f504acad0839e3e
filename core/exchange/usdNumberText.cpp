#include "exchange/usdNumberText.h"

#include <charconv>
#include <cmath>

namespace velloran {
namespace {

// Longest shortest-form float is "-1.17549435e-38" (15 bytes); a quaternion tuple fits in 80.
constexpr std::size_t tupleBuffer = 96;

char* putFloat(char* out, float value) {
    if (!std::isfinite(value))
        value = 0.0f;
    return std::to_chars(out, out + 32, value).ptr;
}

// Writes "(a, b, ...)" of n components into one stack buffer, appended at once.
void appendTuple(std::string& text, const float* components, int n) {
    char buffer[tupleBuffer];
    char* out = buffer;
    *out++ = '(';
    for (int k = 0; k < n; ++k) {
        if (k > 0) {
            *out++ = ',';
            *out++ = ' ';
        }
        out = putFloat(out, components[k]);
    }
    *out++ = ')';
    text.append(buffer, static_cast<std::size_t>(out - buffer));
}

template <class Value>
void appendNumber(std::string& text, Value value) {
    char buffer[32];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    text.append(buffer, static_cast<std::size_t>(end - buffer));
}

} // namespace

void appendFloat(std::string& text, float value) {
    char buffer[32];
    const char* end = putFloat(buffer, value);
    text.append(buffer, static_cast<std::size_t>(end - buffer));
}

// to_chars without a format picks the shorter of plain and exponent notation (plain on ties)
// from the shortest round-trip digits, exactly the layer's number rule.
void appendDouble(std::string& text, double value) { appendNumber(text, value); }
void appendInt(std::string& text, int32_t value) { appendNumber(text, value); }
void appendUnsigned(std::string& text, uint32_t value) { appendNumber(text, value); }
void appendInt64(std::string& text, int64_t value) { appendNumber(text, value); }

void appendFloat2(std::string& text, const std::array<float, 2>& value) {
    appendTuple(text, value.data(), 2);
}

void appendFloat3(std::string& text, const Vec3f& value) {
    const float components[3] = {value.x, value.y, value.z};
    appendTuple(text, components, 3);
}

void appendQuat(std::string& text, const std::array<float, 4>& wxyz) {
    appendTuple(text, wxyz.data(), 4);
}

} // namespace velloran
