/*
 * Builds bindings by hand from small packed chunks and checks the flat rows that fillGuideRows
 * unpacks from them for a range of strands. A root's entries are the run between two neighbouring
 * offsets, in a chunk as in the rows, and guides, twists and weights share one entry index in the
 * rows. The expected numbers follow from the pattern chunkOf writes.
 */
#include "operators/interpolate/BindingRows.h"

#include "operators/interpolate/Binding.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velloran {
namespace {

// A chunk of `roots` roots; root s has s % 3 entries on guides 70000 + s (wide) or s, the
// second entry of each root twisted by s.
std::shared_ptr<const BindingChunk> chunkOf(std::size_t roots, bool wide) {
    auto chunk = std::make_shared<BindingChunk>();
    chunk->wideIndices = wide;
    chunk->offsets.push_back(0);
    for (std::size_t s = 0; s < roots; ++s) {
        const std::size_t entries = s % 3;
        for (std::size_t e = 0; e < entries; ++e) {
            // Twists are sparse in a chunk: a twisted entry is listed by its index, which is the
            // weight count before its own weight is pushed, so that push has to come later.
            if (e == 1) {
                chunk->twistEntries.push_back(uint32_t(chunk->weights.size()));
                chunk->twistValues.push_back(float(s));
            }
            if (wide)
                chunk->guides32.push_back(uint32_t(70000 + s));
            else
                chunk->guides16.push_back(uint16_t(s));
            chunk->weights.push_back(uint16_t(entries == 1 ? 65535 : 32767));
        }
        chunk->offsets.push_back(uint32_t(chunk->weights.size()));
        chunk->bound.push_back(entries > 0 ? 1 : 0);
        chunk->nearestDistance2.push_back(float(s) * 0.5f);
    }
    return chunk;
}

TEST(BindingRows, GathersARangeAcrossChunksInStrandOrder) {
    Binding binding;
    binding.rootCount = 300;
    binding.chunks = {chunkOf(256, false), chunkOf(44, true)};
    BindingRows rows;
    fillGuideRows(binding, 254, 10, rows);
    // Strands 254..299 would be 46; 10 asked: 254, 255 from chunk 0, 256..263 from chunk 1.
    ASSERT_EQ(rows.bound.size(), 10u);
    // Entry counts 254 % 3 = 2, 255 % 3 = 0, then slots 0..7 of chunk 1: 0, 1, 2, 0, 1, 2, 0, 1.
    EXPECT_EQ(rows.offsets, (std::vector<uint32_t>{0, 2, 2, 2, 3, 5, 5, 6, 8, 8, 9}));
    // Entries 0 and 1 belong to strand 254, entry 2 to strand 257 (slot 1 of chunk 1), entries 3
    // and 4 to strand 258 (slot 2, second entry twisted by 2).
    EXPECT_EQ(rows.guides[0], 254u) << "16-bit indices come out unchanged";
    EXPECT_EQ(rows.guides[2], 70001u) << "32-bit indices of the next chunk";
    EXPECT_EQ(rows.twists[0], 0.0f);
    EXPECT_EQ(rows.twists[1], 254.0f);
    EXPECT_EQ(rows.twists[4], 2.0f);
    EXPECT_EQ(rows.weights[2], 65535u);
    EXPECT_EQ(rows.bound[1], 0) << "an unbound strand has an empty run";
    EXPECT_EQ(rows.nearestDistance2[1], 127.5f);
    EXPECT_EQ(rows.nearestDistance2[2], 0.0f);
}

TEST(BindingRows, IsEmptyFromPastTheLastRoot) {
    Binding binding;
    binding.rootCount = 5;
    binding.chunks = {chunkOf(5, false)};
    BindingRows rows;
    // Leftovers in the rows must be gone even when the range holds no strand.
    rows.guides = {1, 2, 3};
    fillGuideRows(binding, 5, 10, rows);
    EXPECT_EQ(rows.offsets, (std::vector<uint32_t>{0}));
    EXPECT_TRUE(rows.guides.empty());
    EXPECT_TRUE(rows.bound.empty());
}

} // namespace
} // namespace velloran
