/*
 * Rewords a parse error of the JSON library as a line, a column and a short plain phrase. The
 * library's message is first cut down to its description. For an invalid literal the phrase then
 * comes from the text around the stopping place, otherwise from matching the library's own
 * wording. That ties the matching to the library's phrases, and a description that matches none is
 * passed on as it is.
 */
#include "file/detail/jsonSyntaxProblem.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace velloran::detail {
namespace {

// Signs and the point count as word bytes so that something like -1.5e+x is quoted whole. Bytes
// outside ASCII do not count.
bool isWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '+' || c == '.';
}

// The library's description: what follows "syntax error while parsing <what> - ".
std::string description(const std::string& message) {
    // A message without the separator is kept whole.
    const std::size_t dash = message.find(" - ");
    std::string text = dash == std::string::npos ? message : message.substr(dash + 3);
    // "last read" quotes raw input, which the position and the word at it say better.
    const std::size_t lastRead = text.find("; last read: '");
    if (lastRead != std::string::npos) {
        // The quoted input may itself contain this phrase, so the last occurrence is taken, and
        // only when it lies after the quote begins.
        const std::size_t expected = text.rfind("; expected ");
        text = text.substr(0, lastRead) + (expected != std::string::npos && expected > lastRead
                                               ? text.substr(expected)
                                               : std::string());
    }
    return text;
}

std::string tokenWords(const std::string& token) {
    if (token == "string literal")
        return "a quoted text";
    if (token == "number literal")
        return "a number";
    if (token == "'[', '{', or a literal")
        return "a value";
    if (token == "end of input")
        return "the end";
    for (const char* literal : {"true", "false", "null"})
        if (token == std::string(literal) + " literal")
            return std::string("'") + literal + "'";
    // Punctuation such as "','" already carries its quotes and passes through.
    return token;
}

// A word the parser stopped in or just after: its first byte and its length (0: no word).
struct Word {
    std::size_t first = 0;
    std::size_t length = 0;
};

// The parser often stops on the byte that ended the word, hence the step back by one. In "[tru]"
// with index 4, the "]", the scan starts at 3, walks back to 1 and returns first 1, length 3:
// "tru". At the end of the text there is no step back, and the length is 0.
Word wordAt(const std::string& text, std::size_t index) {
    std::size_t first = index;
    if (index < text.size() && !isWordByte(text[index]) && index > 0 && isWordByte(text[index - 1]))
        first = index - 1;
    if (first >= text.size() || !isWordByte(text[first]))
        return {index, 0};
    // Bounds both scans, so a long run of word bytes cannot flood the message.
    constexpr std::size_t longest = 24;
    while (first > 0 && isWordByte(text[first - 1]) && index - first < longest)
        --first;
    std::size_t end = first;
    while (end < text.size() && isWordByte(text[end]) && end - first < longest)
        ++end;
    return {first, end - first};
}

// The unexpected text at the word, or the byte at the index.
std::string unexpectedText(const std::string& text, const Word& word) {
    if (word.length > 0)
        return "unexpected text '" + text.substr(word.first, word.length) + "'";
    if (word.first >= text.size())
        return "it ends too early";
    const auto byte = static_cast<unsigned char>(text[word.first]);
    // Control bytes and bytes outside ASCII would not show legibly alone, so they are given in
    // hex, such as 0xE2.
    if (byte < 0x20 || byte >= 0x7f) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", byte);
        return std::string("unexpected byte ") + hex;
    }
    return "unexpected '" + std::string(1, text[word.first]) + "'";
}

std::string problemWords(const std::string& what) {
    const auto startsWith = [&what](std::string_view head) { return what.rfind(head, 0) == 0; };
    // Must come before the general "unexpected " case, which this text would also match.
    if (startsWith("unexpected end of input"))
        return "it ends too early";
    if (startsWith("invalid string")) {
        if (what.find("UTF-8") != std::string::npos)
            return "a quoted text is not valid UTF-8";
        if (what.find("control character") != std::string::npos)
            return "a quoted text holds a line break or another control character";
        return "a quoted text is malformed";
    }
    if (startsWith("invalid number"))
        return "a malformed number";
    const std::string_view expectedTag = "; expected ";
    const std::size_t expected = what.find(expectedTag);
    if (startsWith("unexpected ") && expected != std::string::npos) {
        // 11 is the length of "unexpected ".
        const std::string found = tokenWords(what.substr(11, expected - 11));
        const std::string wanted = what.substr(expected + expectedTag.size());
        // The library names only the closing bracket, though a comma could be what is missing. For
        // "[1 2]" it reports a number literal where "]" was expected, which becomes "a ',' or ']'
        // is missing before a number".
        if (wanted == "'}'" || wanted == "']'")
            return "a ',' or " + wanted + " is missing before " + found;
        if (wanted == "end of input")
            return "unexpected " + found + " after the end";
        return "found " + found + " where " + tokenWords(wanted) + " belongs";
    }
    return what;
}

} // namespace

std::string jsonSyntaxProblem(const std::string& text, std::size_t byte,
                              const std::string& libraryMessage) {
    const std::string what = description(libraryMessage);
    // The count starts at 1 and can run past the end, so it is shifted and clamped; 0 stays at the
    // first byte.
    std::size_t index = std::min(byte > 0 ? byte - 1 : 0, text.size());
    std::string words;
    if (what.rfind("invalid literal", 0) == 0) {
        // The library stops inside a word it cannot read: the place is where the word starts.
        const Word word = wordAt(text, index);
        index = word.first;
        words = unexpectedText(text, word);
    } else {
        words = problemWords(what);
    }
    const std::size_t newline = index == 0 ? std::string::npos : text.rfind('\n', index - 1);
    const std::size_t lineStart = newline == std::string::npos ? 0 : newline + 1;
    const auto line = 1 + std::count(text.begin(), text.begin() + std::ptrdiff_t(lineStart), '\n');
    // Columns count characters: UTF-8 continuation bytes belong to the one before.
    const auto column = 1 + std::count_if(text.begin() + std::ptrdiff_t(lineStart),
                                          text.begin() + std::ptrdiff_t(index), [](char c) {
                                              return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                                          });
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + words;
}

} // namespace velloran::detail
