/*
 * Checks that formatSampleBlock splits a range of list values into text pieces which, joined in
 * order, equal the list written by one plain loop. The expected text uses the same number
 * appenders as the pieces, so the comparison is about splitting, separators and order, not about
 * digits. A second test repeats it under different thread counts.
 */
#include "exchange/formatSampleBlock.h"

#include "exchange/usdNumberText.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

const auto appendIndex = [](std::string& text, std::size_t i) {
    appendInt64(text, static_cast<int64_t>(i));
};

// The list text of [begin, end) the plain serial way.
std::string serialList(std::size_t begin, std::size_t end) {
    std::string text;
    for (std::size_t i = begin; i < end; ++i) {
        // The separator depends on the absolute index, not on begin, so a later block starts with
        // ", " and can be appended straight after the earlier one.
        if (i != 0)
            text += ", ";
        appendIndex(text, i);
    }
    return text;
}

std::string joined(const std::vector<std::string>& pieces) {
    std::string text;
    for (const std::string& piece : pieces)
        text += piece;
    return text;
}

TEST(FormatSampleBlock, PiecesCoverTheBlockInOrderWithSeparators) {
    const struct {
        std::size_t begin;
        std::size_t end;
        std::size_t pieces;
    } cases[] = {
        {0, 0, 0},
        {0, 1, 1},
        {0, samplePieceValues, 1},
        {0, samplePieceValues + 1, 2},
        {sampleBlockValues, sampleBlockValues + 1, 1},
        {0, sampleBlockValues, 64},
    };
    // One vector serves all the cases and starts with stale text, so leftovers from an earlier
    // call would show up in the size or the joined text.
    std::vector<std::string> pieces(5, "stale");
    for (const auto& c : cases) {
        formatSampleBlock(c.begin, c.end, appendIndex, pieces);
        ASSERT_EQ(pieces.size(), c.pieces) << c.begin << ".." << c.end;
        EXPECT_EQ(joined(pieces), serialList(c.begin, c.end)) << c.begin << ".." << c.end;
    }
    // Piece 1 holds the single value left over after 16384 values, and the separator leads it
    // instead of trailing piece 0.
    formatSampleBlock(0, samplePieceValues + 1, appendIndex, pieces);
    EXPECT_EQ(pieces[1], ", 16384");
    formatSampleBlock(sampleBlockValues, sampleBlockValues + 1, appendIndex, pieces);
    EXPECT_EQ(pieces[0], ", 1048576");
}

TEST(ConcurrentFormatSampleBlock, TextDoesNotDependOnTheThreadCount) {
    // Three full pieces and a remainder of 17 values make the four pieces expected below.
    const std::size_t count = 3 * samplePieceValues + 17;
    std::vector<Vec3f> points(count);
    for (std::size_t i = 0; i < count; ++i)
        points[i] = {static_cast<float>(i) * 0.1f, -static_cast<float>(i) / 7.0f, 1e-6f * i};
    const auto format = [&points](std::string& text, std::size_t i) {
        appendFloat3(text, points[i]);
    };
    std::string serial;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0)
            serial += ", ";
        appendFloat3(serial, points[i]);
    }
    for (const std::size_t threads : {1, 8}) {
        setThreadCount(threads);
        std::vector<std::string> pieces;
        formatSampleBlock(0, count, format, pieces);
        EXPECT_EQ(pieces.size(), 4u);
        EXPECT_EQ(joined(pieces), serial) << threads << " threads";
    }
    // Setting 0 last keeps the 8 from the loop out of later tests in the same process.
    setThreadCount(0);
}

} // namespace
} // namespace velloran
