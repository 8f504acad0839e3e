#pragma once

#include <cstddef>

namespace velloran::app {

// A marker named by its side (0 or 1) and its index in that side's list.
struct MarkerRef {
    int side = 0;
    std::size_t index = 0;

    friend bool operator==(const MarkerRef&, const MarkerRef&) = default;
};

} // namespace velloran::app
