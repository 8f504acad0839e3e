#include "operators/interpolate/changedStrands.h"

#include "operators/interpolate/Binding.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velloran {
namespace {

// A chunk whose root s is bound to guide guides[s] alone.
std::shared_ptr<const BindingChunk> chunkOf(const std::vector<uint16_t>& guides) {
    auto chunk = std::make_shared<BindingChunk>();
    chunk->offsets.push_back(0);
    for (uint16_t g : guides) {
        chunk->guides16.push_back(g);
        chunk->weights.push_back(65535);
        chunk->offsets.push_back(uint32_t(chunk->weights.size()));
        chunk->bound.push_back(1);
        chunk->nearestDistance2.push_back(1.0f);
        chunk->searchRadius2.push_back(4.0f);
        chunk->exactRadius.push_back(1);
    }
    return chunk;
}

TEST(changedStrands, ListsNewChangedAndMovedGuideStrandsInOrder) {
    const std::vector<uint16_t> full(256, 0);
    Binding cached;
    cached.chunks = {chunkOf(full), chunkOf(full), chunkOf({1, 1})};
    Binding now;
    std::vector<uint16_t> rebuilt = full;
    rebuilt[5] = 2; // strand 261 changed its guide
    now.chunks = {cached.chunks[0], chunkOf(rebuilt), chunkOf({1, 1, 1}), chunkOf({0})};
    std::vector<uint8_t> changed = {0, 1, 0};
    // Chunk 0 shared: nothing on guide 1. Chunk 1 rebuilt: 261. Chunk 2 rebuilt alike, but
    // on guide 1 (moved): 512, 513, and 514 is past the cached chunk. Chunk 3 is new.
    EXPECT_EQ(changedStrands(now, cached, changed),
              (std::vector<uint32_t>{261, 512, 513, 514, 768}));
    changed = {1, 0, 0};
    const std::vector<uint32_t> onGuideZero = changedStrands(now, cached, changed);
    ASSERT_EQ(onGuideZero.size(), 256u + 256u + 1u + 1u);
    EXPECT_EQ(onGuideZero[0], 0u) << "shared chunks list the strands of a changed guide";
    EXPECT_EQ(onGuideZero[256], 256u);
}

} // namespace
} // namespace velloran
