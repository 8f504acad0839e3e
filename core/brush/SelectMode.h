#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// How a new pick combines with the current selection.
enum class SelectMode : int32_t { replace = 0, add = 1, toggle = 2, deselect = 3 };

// "replace", "add", "toggle", "deselect". Throws std::invalid_argument "a selection mode is
// replace, add, toggle or deselect, not <text>".
SelectMode parseSelectMode(const std::string& text);

// The selection after the pick, in selection order: replace copies the pick, add appends new
// ids once, toggle removes or appends each picked id in turn, deselect drops the picked ids;
// nothing for another mode value.
std::vector<uint64_t> combineSelection(const std::vector<uint64_t>& current,
                                       const std::vector<uint64_t>& picked, SelectMode mode);

} // namespace velloran
