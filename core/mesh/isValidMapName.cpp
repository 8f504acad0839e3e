/*
 * Checks, explains and repairs map names with one shared byte test, so whatever mapNameFrom
 * returns passes isValidMapName.
 */
#include "mesh/isValidMapName.h"

#include <algorithm>

namespace velloran {

namespace {

// Classified by hand: the "C" locale's classes, whatever the process locale is.
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isMapNameByte(char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; }

} // namespace

bool isValidMapName(std::string_view name) {
    // The empty test has to come first, since front() of an empty view is undefined.
    if (name.empty() || isAsciiDigit(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), isMapNameByte);
}

std::string checkMapName(std::string_view name) {
    if (isValidMapName(name))
        return {};
    return "map names are letters, digits and _ (not starting with a digit)";
}

std::string mapNameFrom(std::string_view text) {
    if (text.empty())
        return "map";
    std::string name;
    name.reserve(text.size() + 1);
    // The digit is kept behind the underscore, which the extra reserved byte makes room for:
    // "2a-b" becomes "_2a_b".
    if (isAsciiDigit(text.front()))
        name += '_';
    for (const char c : text)
        name += isMapNameByte(c) ? c : '_';
    return name;
}

} // namespace velloran
