#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace velloran::detail {

// One array of a mesh to size: `count` entries of `value` (floats) or zero (indices); exactly one
// pointer is set.
struct ArraySizing {
    std::vector<float>* floats = nullptr;
    std::vector<uint32_t>* indices = nullptr;
    std::size_t count = 0;
    float value = 0.0f;
};

// Sizes every array on a task of its own, a fresh one on huge pages where the system offers
// them. A fresh array's pages are faulted in as its values are first written, and one array
// after another that took most of a mesh fill (about 1 GB/s a thread where it was measured);
// side by side the arrays spread over the threads.
void sizeSideBySide(std::initializer_list<ArraySizing> arrays);

} // namespace velloran::detail
