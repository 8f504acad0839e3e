#include "strands/hash.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

TEST(Hash, MixAndCombineGiveTheReferenceValues) {
    EXPECT_EQ(hashMix(0), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(hashMix(21878), 0xC058D8EFD57D2162ull);
    EXPECT_EQ(hashMix(11863), 0x29D8D899D59908F9ull);
    EXPECT_EQ(hashCombine(0, uint64_t{0}), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(hashCombine(0, 1.0f), 0xC3AE0184267EF988ull);
    EXPECT_EQ(hashCombine(0, 1.0f), hashCombine(0, uint64_t{0x3F800000}));
    EXPECT_NE(hashCombine(0, -0.0f), hashCombine(0, 0.0f));
    EXPECT_NE(hashCombine(0, -0.0), hashCombine(0, 0.0));
}

TEST(Hash, ByteHashesFollowTheirFormulas) {
    EXPECT_EQ(hashBytes("abc", 3), 0x2EF48D10340F7FD9ull);
    const unsigned char zeros[8] = {};
    EXPECT_EQ(hashBytes(zeros, 8), 0x04EED2C315D84704ull);
    // A multiple of 8 still ends with one zero word.
    EXPECT_EQ(hashBytes(zeros, 8), hashCombine(hashCombine(hashMix(8), uint64_t{0}), uint64_t{0}));
    // Words are little-endian: "abc" is the word 0x636261.
    EXPECT_EQ(hashBytes("abc", 3), hashCombine(hashMix(3), uint64_t{0x636261}));
    EXPECT_EQ(hashBytes(nullptr, 0), hashCombine(hashMix(0), uint64_t{0}));

    EXPECT_EQ(hashString(0, "abc"), 0xE32E673825C2B42Dull);
    EXPECT_EQ(hashString(7, "abc"), hashRawBytes(hashCombine(7, uint64_t{3}), "abc", 3));
    const std::string high("\xff\x80", 2);
    EXPECT_EQ(hashRawBytes(5, high.data(), 2),
              hashCombine(hashCombine(5, uint64_t{255}), uint64_t{128}));
    EXPECT_EQ(hashRawBytes(5, nullptr, 0), 5u);
    EXPECT_NE(hashString(0, "ab"), hashString(0, "ba"));
}

} // namespace
} // namespace velloran
