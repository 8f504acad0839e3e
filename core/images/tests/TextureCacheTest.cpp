/*
 * Exercises the texture cache at three levels: a TextureCache alone with a tiny budget, the
 * process-wide cache behind the path functions, and many threads loading while another keeps
 * clearing. Entries are found by path together with a content hash. Most checks compare pointers,
 * so they prove that the very same texture comes back and not an equal copy.
 */
#include "images/TextureCache.h"
#include "imageTestSupport.h"
#include "images/loadTexture.h"
#include "images/textureHash.h"
#include "images/writePng.h"
#include "strands/memoryCaches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

namespace velloran {
namespace {

std::shared_ptr<const Texture> greyTexture(int32_t width, int32_t height, float value) {
    return std::make_shared<const Texture>(
        width, height, std::vector<float>(std::size_t(width) * height * 4, value), 8);
}

// A pixel takes four floats, 16 bytes, so a 2 x 2 texture takes 64 and the budget is 192.
uint64_t smallBudget() { return 3 * 64; } // three 2 x 2 textures

TEST(TextureCache, EvictsTheLeastRecentlyUsed) {
    TextureCache cache(smallBudget);
    const auto a = greyTexture(2, 2, 0.1f);
    const auto b = greyTexture(2, 2, 0.2f);
    const auto c = greyTexture(2, 2, 0.3f);
    const auto d = greyTexture(2, 2, 0.4f);
    cache.insert("A", 1, a);
    cache.insert("B", 2, b);
    cache.insert("C", 3, c);
    // This lookup makes A the most recently used entry, which leaves B as the oldest when D goes
    // over the budget.
    EXPECT_EQ(cache.find("A", 1), a);
    cache.insert("D", 4, d);
    EXPECT_EQ(cache.find("B", 2), nullptr);
    EXPECT_EQ(cache.find("A", 1), a);
    EXPECT_EQ(cache.find("C", 3), c);
    EXPECT_EQ(cache.find("D", 4), d);
    EXPECT_EQ(cache.bytes(), 3u * 64);
}

TEST(TextureCache, AStaleHashDropsTheEntry) {
    TextureCache cache(smallBudget);
    const auto a = greyTexture(2, 2, 0.1f);
    cache.insert("A", 1, a);
    // A lookup with a different hash misses and also removes the entry, so outdated pixels do not
    // keep using the budget.
    EXPECT_EQ(cache.find("A", 2), nullptr);
    EXPECT_EQ(cache.find("A", 1), nullptr) << "the stale entry is gone";
    cache.insert("A", 1, a);
    const auto replacement = greyTexture(2, 2, 0.9f);
    cache.insert("A", 5, replacement);
    EXPECT_EQ(cache.find("A", 5), replacement);
    // Inserting under a path already present replaces the entry; its bytes are counted once, 64
    // and not 128.
    EXPECT_EQ(cache.bytes(), 64u);
    cache.clear();
    EXPECT_EQ(cache.find("A", 5), nullptr);
    EXPECT_EQ(cache.bytes(), 0u);
}

TEST(TextureCache, ATextureLargerThanTheBudgetStays) {
    TextureCache cache(smallBudget);
    cache.insert("A", 1, greyTexture(2, 2, 0.1f));
    const auto large = greyTexture(8, 8, 0.5f);
    // At 8 x 8 x 16 = 1024 bytes this exceeds the budget of 192 by itself. Trimming drops the
    // older entry but spares the one just inserted.
    cache.insert("L", 1, large);
    EXPECT_EQ(cache.find("L", 1), large);
    EXPECT_EQ(cache.find("A", 1), nullptr);
    cache.insert("B", 1, greyTexture(2, 2, 0.2f));
    EXPECT_EQ(cache.find("L", 1), nullptr) << "the next insertion trims it";
}

TEST(TextureCacheBudget, ReadsTheVariablesText) {
    const uint64_t mib = 1 << 20;
    const uint64_t saturated = std::numeric_limits<uint64_t>::max();
    // The text is read as a leading whole number of MiB and the rest is ignored, so "2.5" gives 2.
    // Zero, negative numbers and text without a number give 1 MiB, an unset variable gives 1024
    // MiB, and a product of 2^64 bytes or more saturates.
    const struct {
        const char* text;
        uint64_t bytes;
    } cases[] = {
        {nullptr, 1024 * mib},
        {"512abc", 512 * mib},
        {"-3", mib},
        {"0", mib},
        {"abc", mib},
        {"", mib},
        {" \t 7", 7 * mib},
        {"+5", 5 * mib},
        {"2.5", 2 * mib},
        {"- 4", mib},
        {"17592186044415", 17592186044415ull * mib}, // 2^44 - 1 MiB: the largest that fits
        {"17592186044416", saturated},
        {"99999999999999999999", saturated},
        {"-99999999999999999999", mib},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detail::textureCacheBudgetFromText(c.text), c.bytes)
            << (c.text != nullptr ? c.text : "unset");
}

class TextureCacheRegistry : public testkit::ImageFolderTest {};

TEST_F(TextureCacheRegistry, TheNamedCacheReportsAndClears) {
    const std::string path = file("stored.png");
    // The content need not be a PNG: the file is only hashed, and the texture is stored directly
    // without decoding.
    testkit::writeText(path, "x");
    const uint64_t h = textureHash(path);
    const auto texture = greyTexture(4, 4, 0.5f);
    const uint64_t before = memoryCacheBytes();
    ASSERT_TRUE(storeCachedTexture(path, h, texture));
    // Comparing with the earlier total keeps the check independent of what was cached before.
    EXPECT_EQ(memoryCacheBytes(), before + texture->bytes());
    EXPECT_EQ(peekCachedTexture(path), texture);
    clearMemoryCaches();
    EXPECT_EQ(peekCachedTexture(path), nullptr);
    EXPECT_EQ(textureCache().bytes(), 0u);
}

// Each process reads VELLORAN_TEXTURE_CACHE_MB once: ctest runs one process per value.
TEST(TextureCacheFromEnvironment, BudgetIsReadOnce) {
    const char* expected = std::getenv("VELLORAN_TEST_EXPECTED_TEXTURE_BUDGET");
    // Must stop the test here, since std::stoull below cannot take a null pointer.
    ASSERT_NE(expected, nullptr) << "run through ctest";
    EXPECT_EQ(textureCacheBudget(), std::stoull(expected));
}

TEST(TextureCacheFromEnvironment, ASecondLargeImageEvictsTheFirst) {
    // The images below take 1024 x 1024 x 16 bytes, 16 MiB each, so either one alone exceeds this
    // budget.
    ASSERT_EQ(textureCacheBudget(), 1u << 20) << "run with VELLORAN_TEXTURE_CACHE_MB=1";
    const auto first = greyTexture(1024, 1024, 0.25f);
    ASSERT_TRUE(storeCachedTexture("first.png", 11, first));
    EXPECT_EQ(textureCache().find("first.png", 11), first) << "alone it stays, though larger";
    ASSERT_TRUE(storeCachedTexture("second.png", 12, greyTexture(1024, 1024, 0.75f)));
    EXPECT_EQ(textureCache().find("first.png", 11), nullptr);
    EXPECT_NE(textureCache().find("second.png", 12), nullptr);
}

class ConcurrentTextureCache : public testkit::ImageFolderTest {};

TEST_F(ConcurrentTextureCache, ThreadsShareTexturesAndTiles) {
    // Four paths, two of them files of the same content, and a set of six tiles.
    const std::vector<std::string> paths = {file("a.png"), file("b.png"), file("c.png"),
                                            file("c-copy.png")};
    const uint8_t values[] = {30, 90, 150, 150};
    for (std::size_t i = 0; i < paths.size(); ++i)
        writePngFile(paths[i], 3, 3, 1, std::vector<uint8_t>(9, values[i]));
    const int tiles[] = {1001, 1002, 1005, 1011, 1023, 1100};
    // Each tile is filled with its number minus 1000, so tile 1023 holds 23 and a mixed-up tile
    // shows in the sampled value.
    for (const int tile : tiles)
        writePngFile(file("u." + std::to_string(tile) + ".png"), 2, 2, 1,
                     std::vector<uint8_t>(4, static_cast<uint8_t>(tile - 1000)));
    const std::string pattern = file("u.<UDIM>.png");
    // Reference hashes are taken before any thread starts; the workers must get the same ones
    // whatever is cleared meanwhile.
    std::vector<uint64_t> hashes;
    for (const std::string& path : paths)
        hashes.push_back(textureHash(path));
    const uint64_t patternHash = textureHash(pattern);

    std::mutex seenMutex;
    std::vector<std::shared_ptr<const Texture>> seenSets;
    std::atomic<int> failures{0};
    std::atomic<bool> stop{false};
    // Clears without pause while the workers load, so entries vanish between and during their
    // calls. The workers' shared pointers must keep their textures usable.
    std::thread clearer([&] {
        while (!stop.load())
            clearMemoryCaches();
    });
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&, w] {
            for (int round = 0; round < 200; ++round) {
                const TextureHashScope scope;
                for (std::size_t i = 0; i < paths.size(); ++i) {
                    // The offset by worker number makes threads ask for different paths at the
                    // same step.
                    const std::size_t k = (i + w) % paths.size();
                    const std::shared_ptr<const Texture> t = loadTexture(paths[k]);
                    if (t->sample(0.5f, 0.5f)[0] != values[k] / 255.0f ||
                        textureHash(paths[k]) != hashes[k])
                        ++failures;
                }
                const std::shared_ptr<const Texture> set = loadTexture(pattern);
                for (int i = 0; i < 6; ++i) {
                    const int tile = tiles[(i + w + round) % 6];
                    // Tiles run ten to a row from 1001: tile 1023 has index 22, so column 2 and
                    // row 2, and is sampled at its centre (2.5, 2.5).
                    const int index = tile - 1001;
                    const float u = static_cast<float>(index % 10) + 0.5f;
                    const float v = static_cast<float>(index / 10) + 0.5f;
                    if (set->sample(u, v)[1] != static_cast<float>(tile - 1000) / 255.0f)
                        ++failures;
                }
                if (textureHash(pattern) != patternHash)
                    ++failures;
                // Keeping the pointers holds each texture alive to the end, so no address is
                // reused and the count of distinct ones below is sound. Only immediate repeats are
                // skipped here.
                std::lock_guard lock(seenMutex);
                if (seenSets.empty() || seenSets.back() != set)
                    seenSets.push_back(set);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    // Set only after the workers have finished, so clearing spans all their rounds; the clearer
    // must be joined before its std::thread is destroyed.
    stop = true;
    clearer.join();
    EXPECT_EQ(failures.load(), 0);
    std::set<const Texture*> distinct;
    for (const std::shared_ptr<const Texture>& set : seenSets) {
        if (distinct.insert(set.get()).second) {
            // Every worker samples all six tiles of its set, so each set must end at 6 x 4 pixels
            // x 16 = 384 bytes; a tile counted twice would give more.
            EXPECT_EQ(set->bytes(), 6u * 2 * 2 * 16) << "each tile decoded once per texture";
        }
    }
}

} // namespace
} // namespace velloran
