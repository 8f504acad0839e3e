#pragma once

#include <algorithm>
#include <cstdint>

namespace velloran {

// Half-open texel columns [x0, x1) and rows [y0, y1); empty when either range is.
struct TexelRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;

    bool empty() const { return x0 >= x1 || y0 >= y1; }
    // Grows to the bounding rectangle of both; an empty other changes nothing.
    void unite(const TexelRect& other) {
        if (other.empty())
            return;
        if (empty()) {
            *this = other;
            return;
        }
        x0 = std::min(x0, other.x0), y0 = std::min(y0, other.y0);
        x1 = std::max(x1, other.x1), y1 = std::max(y1, other.y1);
    }
    bool operator==(const TexelRect&) const = default;
};

} // namespace velloran
