#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What the OBJ and MTL readers share: lines, tokens, case folding, numbers read without a
// locale, and the line-numbered failure.
namespace velloran::app::detail {

// The lines of a text split at LF, one trailing CR removed from each, numbered from 1.
class TextLines {
public:
    explicit TextLines(std::string_view text) : rest_(text) {}
    // The next line, or false at the end of the text.
    bool next(std::string_view& line);
    uint64_t number() const { return number_; }

private:
    std::string_view rest_;
    uint64_t number_ = 0;
    bool done_ = false;
};

// Spaces, tabs, CR, vertical tabs and form feeds separate tokens.
constexpr bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The text with its ASCII capitals lower-cased: keywords and extensions match in any case.
std::string lowerAscii(std::string_view text);

// The text without its leading blanks.
std::string_view skipBlanks(std::string_view text);
// The next token of `rest` (empty at its end); `rest` continues after it.
std::string_view nextToken(std::string_view& rest);

// A whole token as a finite float: optional leading '+', no locale; false for anything else
// (a partial number, inf, nan, a value beyond float).
bool readFloat(std::string_view token, float& out);

// A base-10 integer with an optional sign at text[pos], saturating beyond 64 bits; pos moves
// past it. False, with pos unchanged, when no digit is read.
bool readInteger(std::string_view text, std::size_t& pos, int64_t& out);

// Throws MeshFileError "<source>:<line>: <reason>".
[[noreturn]] void failLine(std::string_view source, uint64_t line, std::string_view reason);

} // namespace velloran::app::detail
