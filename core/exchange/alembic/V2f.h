#pragma once

namespace velloran::abc {

// Two floats, the value type of texture coordinates.
struct V2f {
    float x = 0.0f;
    float y = 0.0f;
};

constexpr bool operator==(const V2f& a, const V2f& b) { return a.x == b.x && a.y == b.y; }

} // namespace velloran::abc
