/*
 * Checks the zlib compressor and the Adler-32 checksum against zlib itself and against known
 * bytes. Streams are inflated with zlib to prove the round trip, then walked token by token to
 * check what inflating does not show: one fixed-Huffman block, and match lengths and distances
 * within deflate's limits. Inputs are chosen around chunk edges, the window size and long runs,
 * where joining separately handled pieces could go wrong. Output must also be identical for any of
 * the thread counts tried.
 */
#include "images/zlibCompress.h"
#include "imageTestSupport.h"
#include "images/adler32.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

namespace velloran {
namespace {

using testkit::fixedBlockTokens;
using testkit::inflateWithZlib;
using testkit::randomBytes;

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ZlibCompress, GoldenStreams) {
    // Two header bytes, then an empty final block in 03 00, then the checksum of no data, which is
    // 1, high byte first.
    EXPECT_EQ(zlibCompress({}),
              (std::vector<uint8_t>{0x78, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(
        zlibCompress(bytesOf("abc")),
        (std::vector<uint8_t>{0x78, 0x01, 0x4B, 0x4C, 0x4A, 0x06, 0x00, 0x02, 0x4D, 0x01, 0x27}));
}

std::vector<uint8_t> periodic(std::size_t count, std::size_t period) {
    const std::vector<uint8_t> unit = randomBytes(period, 300);
    std::vector<uint8_t> bytes(count);
    // With a period of 300, byte 301 equals byte 1, so matches exist at distance 300 and its
    // multiples.
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = unit[i % period];
    return bytes;
}

TEST(ZlibCompress, InflatesToTheInputAtEveryChunkSize) {
    const std::size_t mib = 1 << 20;
    // The sizes step around 1 MiB by one byte each way. Chunks of 100 bytes are shorter than the
    // longest match of 258, so one match can span more than two of them.
    const struct {
        const char* name;
        std::vector<uint8_t> input;
        uint64_t chunkSize;
    } cases[] = {
        {"one byte", {0x61}, 0},
        {"two bytes", {0x61, 0x61}, 0},
        {"three equal bytes", {7, 7, 7}, 0},
        {"5 MiB random", randomBytes(5 * mib, 1), 0},
        {"1 MiB - 1 of one byte", std::vector<uint8_t>(mib - 1, 0xAB), 0},
        {"1 MiB of one byte", std::vector<uint8_t>(mib, 0xAB), 0},
        {"1 MiB + 1 of one byte", std::vector<uint8_t>(mib + 1, 0xAB), 0},
        {"300-byte period", periodic(3 * mib, 300), 0},
        {"300-byte period, 4 KiB chunks", periodic(200000, 300), 4096},
        {"random, 4 KiB chunks", randomBytes(100000, 2), 4096},
        {"one byte, 100-byte chunks: a match covers whole chunks", std::vector<uint8_t>(50000, 3),
         100},
        {"300-byte period, 100-byte chunks", periodic(30000, 300), 100},
        {"random, 100-byte chunks", randomBytes(20000, 3), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> stream = zlibCompress(c.input, c.chunkSize);
        const std::optional<std::vector<uint8_t>> inflated = inflateWithZlib(stream);
        ASSERT_TRUE(inflated.has_value());
        EXPECT_EQ(*inflated, c.input);
        const testkit::DeflateTokenStats tokens = fixedBlockTokens(stream);
        // However many chunks the input was cut into, the result must read as one block.
        EXPECT_TRUE(tokens.singleFixedBlock);
        EXPECT_LE(tokens.largestDistance, 32768u);
        EXPECT_LE(tokens.longestMatch, 258u);
        // Deflate's shortest match is 3 bytes, so shorter inputs can hold literals only.
        if (c.input.size() < 3) {
            EXPECT_EQ(tokens.matches, 0u);
        }
    }
}

TEST(ZlibCompress, ARunBecomesLongestMatches) {
    // After one literal every token is a 258-byte match at distance 1: 8 + 5 bits.
    const std::vector<uint8_t> run(1 << 20, 0xAB);
    // For 1,048,576 bytes this is 4064 matches * 13 bits / 8 = 6604 bytes, plus 16 for the header,
    // checksum, first literal, tail and end code.
    EXPECT_LE(zlibCompress(run).size(), run.size() / 258 * 13 / 8 + 16);
}

TEST(ZlibCompress, BytesDoNotDependOnTheThreadCount) {
    const std::vector<uint8_t> random = randomBytes(3 << 20, 4);
    std::vector<uint8_t> mixed = periodic(3 << 20, 300);
    // The middle MiB becomes random, so compressible and incompressible stretches meet inside one
    // input.
    std::copy(random.begin(), random.begin() + (1 << 20), mixed.begin() + (1 << 20));
    std::vector<std::vector<uint8_t>> byThreads;
    for (const std::size_t threads : {1, 2, 8}) {
        setThreadCount(threads);
        byThreads.push_back(zlibCompress(mixed, 0));
        byThreads.push_back(zlibCompress(mixed, 4096));
    }
    setThreadCount(0);
    // Even entries use chunk size 0 and odd ones 4096. Each is compared with the single-thread run
    // of its own chunk size, since the two sizes may give different bytes.
    for (std::size_t i = 2; i < byThreads.size(); ++i)
        EXPECT_EQ(byThreads[i], byThreads[i % 2]) << "run " << i;
}

TEST(ZlibCompress, DistancesReachTheWindowAndNoFurther) {
    // A random block repeated exactly `gap` bytes later: at 32,768 the copy is one long match,
    // at 32,769 it lies one byte out of reach.
    for (const std::size_t gap : {32768u, 32769u}) {
        SCOPED_TRACE(gap);
        std::vector<uint8_t> input = randomBytes(gap, 5);
        input.insert(input.end(), input.begin(), input.begin() + 600);
        const std::vector<uint8_t> stream = zlibCompress(input);
        // An empty optional is unequal to the input, so a stream that fails to inflate stops the
        // test here as well.
        ASSERT_EQ(inflateWithZlib(stream), input);
        const testkit::DeflateTokenStats tokens = fixedBlockTokens(stream);
        ASSERT_TRUE(tokens.singleFixedBlock);
        if (gap == 32768) {
            EXPECT_EQ(tokens.largestDistance, 32768u);
            EXPECT_EQ(tokens.longestMatch, 258u);
        } else {
            // Only chance repeats of a few bytes remain.
            EXPECT_LT(tokens.longestMatch, 8u);
        }
    }
}

TEST(Adler32, MatchesZlib) {
    EXPECT_EQ(adler32({}), 1u);
    EXPECT_EQ(adler32(bytesOf("abc")), 0x024D0127u);
    // 5552 is the most bytes of 0xFF that Adler-32 can sum in 32 bits before it must reduce, so
    // the sizes sit on both sides of that limit.
    for (const std::size_t size : {5551u, 5552u, 5553u, 1000000u}) {
        const std::vector<uint8_t> ones(size, 0xFF);
        EXPECT_EQ(adler32(ones), ::adler32(1, ones.data(), static_cast<uInt>(size))) << size;
    }
}

} // namespace
} // namespace velloran
