#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace velloran {

// Where a guide-data text's top-level "guides" array lies and where its elements are.
struct GuidesArraySplit {
    bool ok = false;
    std::size_t open = 0;  // position of the array's '['
    std::size_t close = 0; // position just after its ']'
    // [begin, end) of each element; an element may end with white space.
    std::vector<std::pair<std::size_t, std::size_t>> elements;
};

// One byte scan that cuts the guides array out of a guide-data text, skipping string literals.
// Fails (ok false) without the key at the top level, with the key twice, on an empty element,
// on unbalanced brackets, or when the array is not closed.
GuidesArraySplit splitGuidesArray(std::string_view text);

} // namespace velloran
