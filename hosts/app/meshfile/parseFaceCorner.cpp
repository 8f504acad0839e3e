/*
 * Reads one face token from left to right with a single position that readInteger advances.
 * Indices are returned as written; checking them against the element counts is left to the caller.
 */
#include "app/meshfile/parseFaceCorner.h"

#include "app/meshfile/detail/objText.h"

#include <string>

namespace velloran::app {

namespace {

// A NUL byte would end the message for every reader of what(); it is written as "\0".
[[noreturn]] void failCorner(std::string_view token, std::string_view source, uint64_t line) {
    std::string quoted;
    for (const char c : token)
        quoted += c == '\0' ? std::string_view("\\0") : std::string_view(&c, 1);
    detail::failLine(source, line, "bad face corner '" + quoted + "'");
}

} // namespace

FaceCorner parseFaceCorner(std::string_view token, std::string_view source, uint64_t line) {
    FaceCorner corner;
    std::size_t pos = 0;
    if (!detail::readInteger(token, pos, corner.v))
        failCorner(token, source, line);
    // A return here leaves vt and vn absent, which the caller can tell apart from a written 0.
    if (pos == token.size() || token[pos] != '/')
        return corner;
    ++pos;
    int64_t index = 0;
    // In "7//3" the second slash follows at once, so vt stays absent and 3 becomes vn.
    if (pos < token.size() && token[pos] != '/') {
        if (!detail::readInteger(token, pos, index))
            failCorner(token, source, line);
        corner.vt = index;
    }
    // The slash has to be followed by something: "7/2/" ends without a normal, while "7/2/x" fails
    // for want of a digit.
    if (pos + 1 < token.size() && token[pos] == '/') {
        ++pos;
        if (!detail::readInteger(token, pos, index))
            failCorner(token, source, line);
        corner.vn = index;
    }
    return corner;
}

} // namespace velloran::app
