#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velloran {

// What an expression or script text depends on beyond the strands.
struct ExpressionReads {
    // The text names frame, F or time outside quotes, comments, calls and components.
    bool readsTime = false;
    // The maps of map, cmap and vmap calls with a quoted name, each once, in order of first
    // appearance, as mapNameFromPath names them.
    std::vector<std::string> maps;
};

// Scans the text without compiling it; never fails.
ExpressionReads expressionReads(std::string_view text);

} // namespace velloran
