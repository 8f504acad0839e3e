/*
 * Reads and writes the small text lists that describe a card bake. Both parsers cut the text with
 * forEachPiece and store each piece through putSplit, differing only in their separators and in
 * which split position they pass. cardStrandHashesText writes the list that parseCardStrandHashes
 * reads.
 */
#include "strands/CardRecords.h"

#include <charconv>

namespace velloran {

namespace {

// Calls `piece` for each part of the text between separators; a trailing separator adds nothing.
template <class Piece>
void forEachPiece(std::string_view text, char separator, Piece&& piece) {
    while (!text.empty()) {
        const size_t end = text.find(separator);
        piece(text.substr(0, end));
        // This was the last piece. Going on would add 1 to npos, wrap to 0, remove nothing and
        // loop forever.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// A piece without its separator arrives with `at` as npos and is dropped; this also covers the
// empty piece in "a=1;;b=2".
void putSplit(std::map<std::string, std::string>& entries, std::string_view piece, size_t at) {
    if (at != std::string_view::npos)
        entries.insert_or_assign(std::string(piece.substr(0, at)),
                                 std::string(piece.substr(at + 1)));
}

} // namespace

std::map<std::string, std::string> parseCardMaps(std::string_view text) {
    std::map<std::string, std::string> entries;
    forEachPiece(text, ';',
                 [&](std::string_view piece) { putSplit(entries, piece, piece.find('=')); });
    return entries;
}

std::map<std::string, std::string> parseCardStrandHashes(std::string_view text) {
    std::map<std::string, std::string> entries;
    // Searching from the right turns "a:b:12" into the name "a:b" and the hash "12".
    forEachPiece(text, ',',
                 [&](std::string_view item) { putSplit(entries, item, item.rfind(':')); });
    return entries;
}

std::string cardStrandHashesText(const std::vector<CardGroup>& groups) {
    std::string text;
    for (const CardGroup& group : groups) {
        if (!text.empty())
            text += ',';
        // A 64-bit number has at most 20 decimal digits, so to_chars cannot run out of room. It
        // writes no terminator, hence the append up to `end`.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, group.strandHash).ptr;
        text.append(group.name).append(":").append(digits, end);
    }
    return text;
}

} // namespace velloran
