/*
 * Finds the elements of the guides array by tracking bracket depth in one forward pass, without
 * parsing values. Text outside the array only matters for its strings and brackets. At depth 1 a
 * string may be the key that opens the array; inside it, commas and the closing bracket at depth 2
 * end elements. In {"guides": [1, {"a":2}]} the array opens at 11 and closes at 23, with elements
 * [12, 13) and [15, 22).
 */
#include "guides/splitGuidesArray.h"

#include <array>

namespace velloran {

namespace {

// The bytes the scan looks at outside strings; numbers, the bulk of guide data, are skipped by
// one table lookup per byte.
constexpr std::array<bool, 256> structural = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {'"', '[', ']', '{', '}', ','})
        table[c] = true;
    return table;
}();

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skipSpace(std::string_view text, std::size_t i) {
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return i;
}

// The position just after the string literal that opens at i.
std::size_t skipString(std::string_view text, std::size_t i) {
    // An escape takes the following byte with it, so \" does not end the literal. An unterminated
    // string runs to the end of the text.
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

// Where the guides array opens, when the key literal [begin, end) at depth 1 introduces it.
std::size_t guidesArrayAfterKey(std::string_view text, std::size_t begin, std::size_t end) {
    // The raw bytes are compared, quotes included, so a key spelled with escapes does not match.
    if (text.substr(begin, end - begin) != "\"guides\"")
        return std::string_view::npos;
    std::size_t i = skipSpace(text, end);
    if (i >= text.size() || text[i] != ':')
        return std::string_view::npos;
    i = skipSpace(text, i + 1);
    return i < text.size() && text[i] == '[' ? i : std::string_view::npos;
}

} // namespace

GuidesArraySplit splitGuidesArray(std::string_view text) {
    GuidesArraySplit split;
    bool found = false;
    bool inArray = false;
    bool elementOpen = false;
    std::size_t elementBegin = 0;
    int depth = 0;
    const auto startElement = [&](std::size_t from) {
        const std::size_t i = skipSpace(text, from);
        // False when no element starts here: at the end of the text, a closing bracket or a comma.
        elementOpen = i < text.size() && text[i] != ']' && text[i] != ',';
        elementBegin = i;
    };
    for (std::size_t i = 0; i < text.size();) {
        // The cast keeps bytes above 127 from becoming negative indices where char is signed.
        if (!structural[static_cast<unsigned char>(text[i])]) {
            ++i;
            continue;
        }
        const char c = text[i];
        if (c == '"') {
            const std::size_t end = skipString(text, i);
            if (depth == 1 && !inArray) {
                if (const std::size_t open = guidesArrayAfterKey(text, i, end);
                    open != std::string_view::npos) {
                    if (found)
                        return {};
                    found = true;
                    inArray = true;
                    split.open = open;
                    // The jump past the opening bracket bypasses the counting below, so its depth
                    // is set here.
                    depth = 2;
                    startElement(open + 1);
                    i = open + 1;
                    continue;
                }
            }
            i = end;
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth == 0)
                return {};
            if (inArray && depth == 2) {
                if (c != ']')
                    return {};
                // Nothing is open only for an empty array, as a trailing comma has already failed.
                if (elementOpen)
                    split.elements.emplace_back(elementBegin, i);
                inArray = false;
                split.close = i + 1;
            }
            --depth;
        } else if (c == ',' && inArray && depth == 2) {
            if (!elementOpen)
                return {};
            split.elements.emplace_back(elementBegin, i);
            startElement(i + 1);
            if (!elementOpen) // a closing bracket or another comma next
                return {};
        }
        ++i;
    }
    if (!found || inArray || depth != 0)
        return {};
    split.ok = true;
    return split;
}

} // namespace velloran
