#pragma once

namespace velloran::detail {

// Characters of expression and script texts, classified as ASCII whatever the locale; bytes
// from 0x80 are none of these.
inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isNameCharacter(char c) { return isLetter(c) || isDigit(c) || c == '_'; }

// The component of a suffix letter: x and r 0, y and g 1, z and b 2; -1 for any other.
inline int componentOf(char letter) {
    switch (letter) {
    case 'x':
    case 'r':
        return 0;
    case 'y':
    case 'g':
        return 1;
    case 'z':
    case 'b':
        return 2;
    default:
        return -1;
    }
}

} // namespace velloran::detail
