/*
 * Checks that writeSubsetBack changes just the listed strands and detaches no array without need.
 * The tests write a subset into a copy of the original set, so that the original stays at hand as
 * the reference. Whether an array is still shared is checked by comparing data pointers. The
 * remaining cases cover an empty list, arrays of the wrong length and strands whose point counts
 * differ.
 */
#include "strands/writeSubsetBack.h"

#include "strandFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velloran {
namespace {

using testkit::indexedStrands;

// A full set of `strands` strands of 3 points with a per-strand channel "a" and a per-point
// channel "b", both holding their element's index.
StrandSet fullSet(uint64_t strands) {
    StrandSet set = indexedStrands(std::vector<uint64_t>(strands, 3));
    std::vector<float>& a = set.addStrandChannel("a", 0.0f);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<float>(i);
    std::vector<float>& b = set.addPointChannel("b", 0.0f);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<float>(i);
    return set;
}

// The subset of the listed strands with every point moved and every channel value negated.
StrandSet processed(const StrandSet& full, const std::vector<uint32_t>& indices) {
    StrandSet sub = full.subset(std::vector<uint64_t>(indices.begin(), indices.end()));
    for (Vec3f& p : sub.points.mutate(sub.arrayMutex))
        p = p + Vec3f{0.5f, 0.0f, 0.0f};
    for (float& w : sub.widths.mutate(sub.arrayMutex))
        w *= 2.0f;
    // The extra -1 makes the value 0 change visibly as well: 0 becomes -1 and 4 becomes -5, so no
    // listed strand keeps its old value.
    for (float& v : *sub.mutableStrandChannel("a"))
        v = -v - 1.0f;
    for (float& v : *sub.mutablePointChannel("b"))
        v = -v - 1.0f;
    return sub;
}

// What the write-back must give, strand by strand.
void expectWrittenBack(const StrandSet& result, const StrandSet& original, const StrandSet& sub,
                       const std::vector<uint32_t>& indices) {
    // Maps a full strand to its place in the subset, with -1 for a strand outside the list. For
    // indices {4, 1}, from[4] is 0 and from[1] is 1.
    std::vector<int> from(original.strandCount(), -1);
    for (std::size_t i = 0; i < indices.size(); ++i)
        from[indices[i]] = static_cast<int>(i);
    for (uint64_t s = 0; s < original.strandCount(); ++s) {
        const StrandSet& source = from[s] < 0 ? original : sub;
        const uint64_t t = from[s] < 0 ? s : static_cast<uint64_t>(from[s]);
        ASSERT_EQ((*result.strandChannel("a"))[s], (*source.strandChannel("a"))[t]) << s;
        // Relies on the three points per strand that fullSet makes. Each side goes through its own
        // offsets, because a listed strand can start at another point in the subset than in the
        // full set.
        for (uint64_t p = 0; p < 3; ++p) {
            const uint64_t r = result.offsets.get()[s] + p;
            const uint64_t q = source.offsets.get()[t] + p;
            ASSERT_EQ(result.points.get()[r], source.points.get()[q]) << s;
            ASSERT_EQ(result.widths.get()[r], source.widths.get()[q]) << s;
            ASSERT_EQ((*result.pointChannel("b"))[r], (*source.pointChannel("b"))[q]) << s;
        }
    }
    EXPECT_EQ(result.ids.get(), original.ids.get());
    EXPECT_EQ(result.roots.get(), original.roots.get());
    EXPECT_EQ(result.offsets.get(), original.offsets.get());
}

TEST(WriteSubsetBack, WritesTheListedStrandsOnAndOffTheCallingThread) {
    // 128 equals strandGrain in writeSubsetBack.cpp and 129 is one more, so both sides of the
    // grain are run.
    for (const uint32_t count : {128u, 129u}) {
        SCOPED_TRACE(count);
        const StrandSet original = fullSet(400);
        std::vector<uint32_t> indices;
        // 7 and 400 share no factor, so the indices are distinct. They are also out of order: 3,
        // 10 and so on up to 395, then 2 for i = 57.
        for (uint32_t i = 0; i < count; ++i)
            indices.push_back((i * 7 + 3) % 400);
        const StrandSet sub = processed(original, indices);
        StrandSet full(original);
        // Fills the cached bounds first; without this the flag checked below could be false
        // although the write had not cleared it.
        full.extent();
        writeSubsetBack(full, sub, indices);
        EXPECT_FALSE(full.extentCached.load());
        expectWrittenBack(full, original, sub, indices);
    }
}

TEST(WriteSubsetBack, EmptyListLeavesTheSetAndItsBoundsAlone) {
    const StrandSet original = fullSet(10);
    StrandSet full(original);
    full.extent();
    writeSubsetBack(full, processed(original, {1}), {});
    EXPECT_TRUE(full.extentCached.load());
    // The same address shows that the points were not even copied, which equal values alone would
    // not prove.
    EXPECT_EQ(full.points.get().data(), original.points.get().data());
}

TEST(WriteSubsetBack, UnchangedChannelsStayShared) {
    const StrandSet original = fullSet(10);
    const std::vector<uint32_t> indices = {4, 1};
    StrandSet sub = original.subset({4, 1});
    sub.addStrandChannel("onlyInSubset", 1.0f);
    (*sub.mutablePointChannel("b"))[0] = -0.0f; // strand 4's first point was 12
    StrandSet full(original);
    full.addPointChannel("onlyInFull", 3.0f);
    writeSubsetBack(full, sub, indices);
    // The subset's "a" still holds 4 and 1, just what the full set has at those strands, so this
    // channel must not be detached.
    EXPECT_EQ(full.strandChannel("a")->data(), original.strandChannel("a")->data());
    EXPECT_NE(full.pointChannel("b")->data(), original.pointChannel("b")->data());
    EXPECT_EQ((*full.pointChannel("b"))[12], -0.0f);
    EXPECT_EQ(full.strandChannel("onlyInSubset"), nullptr);
    // Ten strands of three points give 30 values.
    EXPECT_EQ(*full.pointChannel("onlyInFull"), std::vector<float>(30, 3.0f));

    // -0 against 0 is a change; strand 0 holds 0 in "a".
    StrandSet zeroSub = original.subset({0});
    (*zeroSub.mutableStrandChannel("a"))[0] = -0.0f;
    StrandSet zeroFull(original);
    writeSubsetBack(zeroFull, zeroSub, {0});
    EXPECT_NE(zeroFull.strandChannel("a")->data(), original.strandChannel("a")->data());
    // The sign bit has to be read here, because -0 == 0 is true and an equality check would pass
    // without any write.
    EXPECT_TRUE(std::signbit((*zeroFull.strandChannel("a"))[0]));
}

TEST(WriteSubsetBack, IdsRootsAndMismatchedWidthsAreLeftAlone) {
    const StrandSet original = fullSet(6);
    StrandSet sub = processed(original, {2});
    sub.ids.mutate(sub.arrayMutex)[0] = 999;
    sub.roots.mutate(sub.arrayMutex)[0] = {7, 0, 0};
    // Leaves two widths for three points, so the widths no longer match the point count and must
    // be skipped while the points are still written.
    sub.widths.mutate(sub.arrayMutex).pop_back();
    StrandSet full(original);
    writeSubsetBack(full, sub, {2});
    EXPECT_EQ(full.ids.get(), original.ids.get());
    EXPECT_EQ(full.roots.get(), original.roots.get());
    EXPECT_EQ(full.widths.get().data(), original.widths.get().data());
    EXPECT_EQ(full.strandPoints(2)[0], sub.strandPoints(0)[0]);
}

// Strand 1 of the full set owns points 3 to 5. Five subset points must be cut to three, and a
// single one must leave points 4 and 5 as they were.
TEST(WriteSubsetBack, OtherPointCountsNeverWritePastTheReplacedStrand) {
    const StrandSet original = fullSet(3);
    const struct {
        std::vector<Vec3f> points;
        uint64_t written;
    } cases[] = {{{{-1, 0, 0}, {-2, 0, 0}, {-3, 0, 0}, {-4, 0, 0}, {-5, 0, 0}}, 3},
                 {{{-1, 0, 0}}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points.size());
        StrandSet sub;
        sub.addStrand(0, c.points, {}, {});
        sub.addPointChannel("b", -9.0f);
        StrandSet full(original);
        writeSubsetBack(full, sub, {1});
        for (uint64_t p = 0; p < 9; ++p) {
            // With written = 3 this holds for p = 3, 4 and 5; with written = 1 just for p = 3.
            const bool replaced = p >= 3 && p < 3 + c.written;
            EXPECT_EQ(full.points.get()[p], replaced ? c.points[p - 3] : original.points.get()[p])
                << p;
            EXPECT_EQ((*full.pointChannel("b"))[p], replaced ? -9.0f : static_cast<float>(p)) << p;
        }
    }
}

} // namespace
} // namespace velloran
