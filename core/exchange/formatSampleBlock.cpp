/*
 * Splits a block of values into fixed-size pieces and formats each into its own string, in
 * parallel when there are several. The split depends on the value count alone, so the text is the
 * same for any number of threads.
 */
#include "exchange/formatSampleBlock.h"

#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran::detail {
namespace {

// Short values (single floats, integers) fit without regrowing the text.
constexpr std::size_t reservedBytesPerValue = 24;

// Shared read-only by all tasks; each piece index owns one string, so no lock is needed.
struct PieceJob {
    std::size_t blockBegin;
    std::size_t blockEnd;
    PieceFormatter fn;
    const void* ctx;
    std::vector<std::string>* pieces;

    void format(std::size_t p) const {
        const std::size_t begin = blockBegin + p * samplePieceValues;
        const std::size_t end = std::min(blockEnd, begin + samplePieceValues);
        std::string& text = (*pieces)[p];
        text.clear(); // keeps the capacity of the previous block
        text.reserve((end - begin) * reservedBytesPerValue);
        fn(ctx, text, begin, end);
    }
};

} // namespace

void formatSamplePieces(std::size_t blockBegin, std::size_t blockEnd, PieceFormatter fn,
                        const void* ctx, std::vector<std::string>& pieces) {
    const std::size_t count = blockEnd > blockBegin ? blockEnd - blockBegin : 0;
    // Rounds up: 20000 values give two pieces, of 16384 and 3616, and an empty or reversed range
    // gives none.
    const std::size_t pieceCount = (count + samplePieceValues - 1) / samplePieceValues;
    pieces.resize(pieceCount);
    const PieceJob job{blockBegin, blockEnd, fn, ctx, &pieces};
    if (pieceCount <= 1) {
        if (pieceCount == 1)
            job.format(0);
        return;
    }
    parallelRange(
        0, pieceCount, 1,
        [](const void* c, std::size_t begin, std::size_t end) {
            const PieceJob& j = *static_cast<const PieceJob*>(c);
            for (std::size_t p = begin; p < end; ++p)
                j.format(p);
        },
        &job);
}

} // namespace velloran::detail
