#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velloran {

// Values of one array sample formatted at once; the text of one block is all that is held.
inline constexpr std::size_t sampleBlockValues = std::size_t(1) << 20;
// Values formatted by one task: big enough to pay for the hand-off, small enough that a block
// gives 64 tasks.
inline constexpr std::size_t samplePieceValues = std::size_t(1) << 14;

namespace detail {

using PieceFormatter = void (*)(const void* ctx, std::string& text, std::size_t begin,
                                std::size_t end);

// Resizes pieces to one text per piece of [blockBegin, blockEnd) and fills piece p through
// fn(ctx, text, pieceBegin, pieceEnd), in parallel when there is more than one piece.
void formatSamplePieces(std::size_t blockBegin, std::size_t blockEnd, PieceFormatter fn,
                        const void* ctx, std::vector<std::string>& pieces);

} // namespace detail

// Formats the values [blockBegin, blockEnd) of one array sample into pieces, one text per run
// of samplePieceValues values, in order; every value but the array's first (index 0) is
// preceded by ", ", so the pieces of all blocks written one after another form the list.
// formatValue(text, i) appends value i; it runs on several threads at once and may only read
// shared data. Output does not depend on the thread count.
template <class Format>
void formatSampleBlock(std::size_t blockBegin, std::size_t blockEnd, const Format& formatValue,
                       std::vector<std::string>& pieces) {
    detail::formatSamplePieces(
        blockBegin, blockEnd,
        [](const void* ctx, std::string& text, std::size_t begin, std::size_t end) {
            const Format& format = *static_cast<const Format*>(ctx);
            for (std::size_t i = begin; i < end; ++i) {
                if (i != 0)
                    text.append(", ", 2);
                format(text, i);
            }
        },
        &formatValue, pieces);
}

} // namespace velloran
