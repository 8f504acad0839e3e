/*
 * Looks for the first byte outside the four blanks; empty text has none and so counts as blank.
 */
#include "graph/detail/isBlankText.h"

namespace velloran::detail {

bool isBlankText(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace velloran::detail
