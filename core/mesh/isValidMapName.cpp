#include "mesh/isValidMapName.h"

#include <algorithm>

namespace velloran {

namespace {

// Classified by hand: the "C" locale's classes, whatever the process locale is.
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

bool isValidMapName(std::string_view name) {
    if (name.empty() || isAsciiDigit(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; });
}

} // namespace velloran
