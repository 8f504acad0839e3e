/*
 * Tests murmurHash3 in two ways. The first test searches the bytes of fixture files for the blocks
 * that keyedBlock makes from values known to be stored there. The second needs no files and checks
 * that the key reacts to a change of any byte and to a shorter length.
 */
#include "OgawaBytes.h"

#include "exchange/alembic/detail/murmurHash3.h"
#include "strands/Vec3f.h"

#include <gtest/gtest.h>

namespace velloran::abc {
namespace {

using namespace ogawatest;

TEST(murmurHash3Test, KeysEqualThoseOfTheReferenceLibrary) {
    // Samples whose values the fixtures' description gives, of several lengths around the
    // 16-byte blocks of the hash.
    std::vector<Vec3f> hairPoints;
    const std::vector<int32_t> counts{4, 3, 5};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < counts[std::size_t(c)]; ++i)
            hairPoints.push_back({float(c), float(i), 1.0f});
    // The lengths cover inputs below one block (1, 4, 8 and 12 bytes), one block plus a rest (24
    // and 28), and the hair points, whose 12 points of 12 bytes make 144, exactly nine blocks.
    const struct {
        const char* file;
        std::string values;
    } cases[] = {
        {"curves_three_frames.abc", rawBytes(counts)},
        {"curves_three_frames.abc", rawBytes(std::vector<uint64_t>{7, 8, 9})},
        {"curves_three_frames.abc", std::string("\x01\x00\x01\x01", 4)},
        {"curves_three_frames.abc", std::string(1, '\x01')},
        {"curves_three_frames.abc",
         rawBytes(std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f})},
        {"curves_three_frames.abc", rawBytes(hairPoints)},
        {"curves_empty_frame.abc", rawBytes(std::vector<float>{0.1f, 0.2f})},
        {"mesh_indexed_uv.abc", rawBytes(std::vector<int32_t>{0, 1, 2, 3, 1, 4, 2})},
        {"mesh_indexed_uv.abc", rawBytes(std::vector<int32_t>{4, 3})},
        {"xform_ops_acyclic.abc", rawBytes(std::vector<double>{0, 0, 5})},
    };
    for (const auto& c : cases) {
        const std::string path = fixturePath(c.file);
        // The first missing file skips the whole test, including the cases that would follow.
        if (!fileExists(path))
            GTEST_SKIP() << "the shared fixture folder is absent: " << path;
        SCOPED_TRACE(std::string(c.file) + ", " + std::to_string(c.values.size()) + " bytes");
        EXPECT_NE(readFile(path).find(keyedBlock(c.values)), std::string::npos);
    }
}

TEST(murmurHash3Test, EveryByteAndTheLengthChangeTheKey) {
    // 37 bytes are two full blocks and a rest of 5, so both parts of the hash take part.
    std::string bytes(37, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + 1);
    const auto key = detail::murmurHash3(bytes.data(), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string changed = bytes;
        // Flipping one bit guarantees that the byte differs from its old value.
        changed[i] ^= 0x40;
        EXPECT_NE(detail::murmurHash3(changed.data(), changed.size()), key) << "byte " << i;
    }
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_NE(detail::murmurHash3(bytes.data(), n), key) << "length " << n;
    // Empty input gives a key of zeros, and a null pointer is allowed with length 0.
    EXPECT_EQ(detail::murmurHash3(nullptr, 0), (std::array<uint64_t, 2>{0, 0}));
}

} // namespace
} // namespace velloran::abc
