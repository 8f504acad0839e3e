/*
 * Replaces backslashes in its own by-value copy, keeping the length.
 */
#include "presets/detail/forwardSlashes.h"

#include <algorithm>

namespace velloran::detail {

std::string forwardSlashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

} // namespace velloran::detail
