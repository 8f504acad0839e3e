#pragma once

namespace velloran {

// A place in a tube's cross-section: x across and y up, the outline's box spanning [-1, 1]².
struct ProfilePoint {
    float x = 0.0f;
    float y = 0.0f;
};

constexpr bool operator==(const ProfilePoint& a, const ProfilePoint& b) {
    return a.x == b.x && a.y == b.y;
}

} // namespace velloran
