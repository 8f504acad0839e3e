/*
 * Walks a text once from left to right to find the maps it names and whether it depends on time,
 * stepping over strings, comments and numbers so that words inside them do not count. Each branch
 * moves the position past what it consumed or stops the scan. An unclosed quote or a comment on
 * the last line ends it, keeping what was found so far.
 */
#include "expression/expressionReads.h"

#include "expression/detail/asciiText.h"
#include "expression/mapNameFromPath.h"

#include <algorithm>

namespace velloran {

namespace {

using detail::isBlank;
using detail::isDigit;
using detail::isLetter;
using detail::isNameCharacter;

bool readsMap(std::string_view name) { return name == "map" || name == "cmap" || name == "vmap"; }

} // namespace

ExpressionReads expressionReads(std::string_view text) {
    ExpressionReads reads;
    const std::size_t end = text.size();
    const auto skipBlanks = [&](std::size_t at) {
        while (at < end && isBlank(text[at]))
            ++at;
        return at;
    };
    std::size_t at = 0;
    while (at < end) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            const std::size_t close = text.find(c, at + 1);
            if (close == std::string_view::npos)
                break;
            at = close + 1;
        } else if (c == '#' || (c == '/' && at + 1 < end && text[at + 1] == '/')) {
            const std::size_t lineEnd = text.find('\n', at);
            if (lineEnd == std::string_view::npos)
                break;
            at = lineEnd + 1;
        } else if (isDigit(c)) {
            // Takes trailing letters along with the digits, so the F in "2F" is not read as a
            // variable.
            while (at < end && (isNameCharacter(text[at]) || text[at] == '.'))
                ++at;
        } else if (isLetter(c) || c == '_' || c == '$') {
            // Looked up before the $ is stepped over, which would otherwise be the preceding
            // character.
            const bool afterDot = at > 0 && text[at - 1] == '.';
            if (c == '$')
                ++at;
            const std::size_t begin = at;
            while (at < end && isNameCharacter(text[at]))
                ++at;
            const std::string_view name = text.substr(begin, at - begin);
            const std::size_t next = skipBlanks(at);
            if (next < end && text[next] == '(') {
                const std::size_t inside = skipBlanks(next + 1);
                // The position is still just behind the name, so the loop goes on into the
                // parentheses and finds nested calls such as sin(map("a")).
                if (!readsMap(name) || inside >= end ||
                    (text[inside] != '"' && text[inside] != '\''))
                    continue;
                const std::size_t close = text.find(text[inside], inside + 1);
                if (close == std::string_view::npos)
                    break;
                const std::string map =
                    mapNameFromPath(text.substr(inside + 1, close - inside - 1));
                if (!map.empty() &&
                    std::find(reads.maps.begin(), reads.maps.end(), map) == reads.maps.end())
                    reads.maps.push_back(map);
                at = close + 1;
            } else if (!afterDot && (name == "frame" || name == "F" || name == "time")) {
                reads.readsTime = true;
            }
        } else {
            ++at;
        }
    }
    return reads;
}

} // namespace velloran
