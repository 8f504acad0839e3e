/*
 * Exercises how a StrandSet is built and rebuilt: adding and appending strands, taking subsets,
 * resetting the topology, clearing, and moving, copying or sharing arrays between sets. Most tests
 * start from indexedStrands, whose ids run upwards from 100, so an id in a result tells which
 * source strand it came from. The large subset tests compare against a serial copy made by
 * plainSubset and repeat the work at several thread counts. The thread count lives outside the
 * sets, so a test that changes it ends by setting it to 0.
 */
#include "strands/StrandSet.h"

#include "shortChannelFixture.h"
#include "strandFixtures.h"
#include "strands/FeatherBarbs.h"
#include "strands/hash.h"
#include "strands/memoryCaches.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velloran {
namespace {

using testkit::indexedStrands;

// A refused strand must leave no trace, so the content hash and the strand count are both compared
// after the exception. Accepted strands then show what fills the gaps: width 1 where no widths are
// given, and the default of each channel.
TEST(StrandSetBuilding, AddStrandAppendsDefaultsAndRejectsMismatchedWidths) {
    StrandSet set = indexedStrands({2});
    set.addStrandChannel("a", 2.0f);
    set.addPointChannel("b", 5.0f);
    const uint64_t before = set.contentHash();
    try {
        // Two widths for three points is the mismatch; an empty width list would have been
        // accepted.
        set.addStrand(7, {{}, {}, {}}, {1.0f, 2.0f}, {});
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "StrandSet::addStrand: widths must be empty or match points");
    }
    EXPECT_EQ(set.contentHash(), before);
    EXPECT_EQ(set.strandCount(), 1u);

    EXPECT_EQ(set.addStrand(7, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {}, {4, 0.5f, 0.25f}), 1u);
    EXPECT_EQ(set.addStrand(8, {}, {}, {}), 2u);
    // The running ends are 2, 2 + 3 = 5 and 5 + 0 = 5, so a strand without points repeats the
    // previous offset and the array has one entry more than there are strands.
    EXPECT_EQ(set.offsets.get(), (std::vector<uint64_t>{0, 2, 5, 5}));
    EXPECT_EQ(set.widths.get(), (std::vector<float>{0.5f, 1.5f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(*set.strandChannel("a"), (std::vector<float>{2.0f, 2.0f, 2.0f}));
    EXPECT_EQ(*set.pointChannel("b"), std::vector<float>(5, 5.0f));
    EXPECT_EQ(set.roots.get()[1].face, 4);
    EXPECT_TRUE(set.validate());
}

// The two sets disagree about their channels: w belongs to points here and to strands in other, c
// exists only there and only exists only here. After the append each channel must still cover 3
// strands or 12 points, so the gaps are filled from spread strand values or from defaults.
TEST(StrandSetBuilding, AppendMergesOffsetsAndChannels) {
    StrandSet set = indexedStrands({5});
    set.addPointChannel("w", 0.0f);
    set.addStrandChannel("s", 0.0f)[0] = 1.0f;
    set.addStrandChannel("only", 4.0f);
    StrandSet other = indexedStrands({3, 4});
    other.addStrandChannel("w", 0.0f) = {0.25f, 0.75f};
    other.addPointChannel("c", 1.0f)[0] = 6.0f;
    other.addStrandChannel("s", 0.0f) = {2.0f, 3.0f};
    // This copy shares arrays with set. Its unchanged counts at the end show that append detaches
    // before it writes instead of growing storage that another set still reads.
    const StrandSet sharer(set);

    set.append(other);
    EXPECT_EQ(set.offsets.get(), (std::vector<uint64_t>{0, 5, 8, 12}));
    // Incoming ids are kept as they are, so 100 now occurs twice and the set still validates; ids
    // can't serve as unique keys after an append.
    EXPECT_EQ(set.ids.get(), (std::vector<uint64_t>{100, 100, 101}));
    EXPECT_EQ(set.strandPoints(1)[0], other.strandPoints(0)[0]);
    // The strand values of other are spread over its points, 0.25 three times and 0.75 four times,
    // behind the five points that were already here.
    EXPECT_EQ(*set.pointChannel("w"),
              (std::vector<float>{0, 0, 0, 0, 0, 0.25f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f, 0.75f}));
    EXPECT_EQ(*set.pointChannel("c"), (std::vector<float>{1, 1, 1, 1, 1, 6, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(set.pointChannelDefault("c"), 1.0f);
    EXPECT_EQ(*set.strandChannel("s"), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(*set.strandChannel("only"), (std::vector<float>{4.0f, 4.0f, 4.0f}));
    // The same channel also arrives at strand level, where the strand that was already here takes
    // the default 0.
    EXPECT_EQ(*set.strandChannel("w"), (std::vector<float>{0.0f, 0.25f, 0.75f}));
    EXPECT_TRUE(set.validate());
    EXPECT_EQ(sharer.strandCount(), 1u);
    EXPECT_EQ(sharer.pointChannel("w")->size(), 5u);
}

// The spread also works the other way round. Strand 0 has two points and gives 7, 7, strand 1
// gives 8, and the default 3 of the incoming point channel isn't used for them.
TEST(StrandSetBuilding, AppendSpreadsThisSetsStrandValuesOverANewPointChannel) {
    StrandSet set = indexedStrands({2, 1});
    set.addStrandChannel("k", 0.0f) = {7.0f, 8.0f};
    StrandSet other = indexedStrands({2});
    other.addPointChannel("k", 3.0f) = {1.0f, 2.0f};
    set.append(other);
    EXPECT_EQ(*set.pointChannel("k"), (std::vector<float>{7, 7, 8, 1, 2}));
}

// The list is out of order and names strand 2 twice. The lengths 5, 4 and 5 give the offsets 0, 5,
// 9, 14, so a repeated strand gets its own copy of the points.
TEST(StrandSetBuilding, SubsetCopiesTheListedStrandsInOrder) {
    StrandSet set = indexedStrands({4, 3, 5});
    set.addStrandChannel("a", 1.5f) = {10, 11, 12};
    set.addPointChannel("b", 2.5f);
    for (std::size_t k = 0; k < 12; ++k)
        (*set.mutablePointChannel("b"))[k] = static_cast<float>(k) * 10;
    set.cards.push_back(nullptr);

    const StrandSet sub = set.subset({2, 0, 2});
    EXPECT_TRUE(sub.validate());
    EXPECT_EQ(sub.ids.get(), (std::vector<uint64_t>{102, 100, 102}));
    EXPECT_EQ(sub.offsets.get(), (std::vector<uint64_t>{0, 5, 9, 14}));
    EXPECT_EQ(sub.roots.get()[1], (StrandRoot{0, 0.25f, 0.5f}));
    EXPECT_EQ(*sub.strandChannel("a"), (std::vector<float>{12, 10, 12}));
    for (uint64_t j = 0; j < 3; ++j) {
        // Turns the id back into a source index: for j = 0, 102 - 100 = 2, whose points begin at 4
        // + 3 = 7 in the source.
        const uint64_t s = sub.ids.get()[j] - 100;
        const uint64_t first = set.offsets.get()[s];
        for (uint64_t p = 0; p < sub.strandPointCount(j); ++p) {
            const uint64_t out = sub.offsets.get()[j] + p;
            EXPECT_EQ(sub.points.get()[out], set.points.get()[first + p]);
            EXPECT_EQ(sub.widths.get()[out], set.widths.get()[first + p]);
            EXPECT_EQ((*sub.pointChannel("b"))[out], (*set.pointChannel("b"))[first + p]);
        }
    }
    EXPECT_EQ(sub.cards.size(), 1u);
    // Bounds depend on which strands were picked, so the subset starts without cached ones.
    EXPECT_FALSE(sub.extentCached.load());

    // An empty list gives a valid set that keeps its channel names and defaults, with channels of
    // length zero rather than none.
    const StrandSet none = set.subset({});
    EXPECT_TRUE(none.validate());
    EXPECT_EQ(none.strandCount(), 0u);
    EXPECT_EQ(none.strandChannelNames(), std::vector<std::string>{"a"});
    EXPECT_EQ(none.pointChannelDefault("b"), 2.5f);
    EXPECT_TRUE(none.pointChannel("b")->empty());
}

// The arrays of a subset, gathered strand by strand.
struct PlainSubset {
    std::vector<uint64_t> ids;
    std::vector<StrandRoot> roots;
    // The leading 0 lets strand j span offsets[j] to offsets[j + 1], and makes an empty selection
    // match a set without strands.
    std::vector<uint64_t> offsets{0};
    std::vector<Vec3f> points;
    std::vector<float> widths;
    std::vector<float> a;
    std::vector<float> b;
};

// Serial reference for the subset functions. It walks the list in the given order, so repeats and
// descending runs come out just as listed. The set must have a strand channel a and a point
// channel b, because both pointers are dereferenced directly.
PlainSubset plainSubset(const StrandSet& set, const std::vector<uint64_t>& indices) {
    PlainSubset out;
    const std::vector<float>& a = *set.strandChannel("a");
    const std::vector<float>& b = *set.pointChannel("b");
    for (const uint64_t s : indices) {
        out.ids.push_back(set.ids.get()[s]);
        out.roots.push_back(set.roots.get()[s]);
        // The channel may end before strand s, so the read is given the default as well instead of
        // indexing a directly.
        out.a.push_back(testkit::coveredValue(a, s, set.strandChannelDefault("a")));
        for (uint64_t p = set.offsets.get()[s]; p < set.offsets.get()[s + 1]; ++p) {
            out.points.push_back(set.points.get()[p]);
            out.widths.push_back(set.widths.get()[p]);
            out.b.push_back(testkit::coveredValue(b, p, set.pointChannelDefault("b")));
        }
        // Pushed after the points of the strand, so it records their end; an empty strand pushes
        // the same value again.
        out.offsets.push_back(out.points.size());
    }
    return out;
}

// ASSERT_TRUE returns from this helper only, so the caller's loop still goes on to its next case
// after an invalid subset.
void expectPlainSubset(const StrandSet& sub, const PlainSubset& expected) {
    ASSERT_TRUE(sub.validate());
    EXPECT_EQ(sub.ids.get(), expected.ids);
    EXPECT_EQ(sub.roots.get(), expected.roots);
    EXPECT_EQ(sub.offsets.get(), expected.offsets);
    EXPECT_EQ(sub.points.get(), expected.points);
    EXPECT_EQ(sub.widths.get(), expected.widths);
    EXPECT_EQ(*sub.strandChannel("a"), expected.a);
    EXPECT_EQ(*sub.pointChannel("b"), expected.b);
}

TEST(StrandSetBuilding, SubsetsOfRunsRepeatsAndGapsMatchAStrandByStrandCopyAtAnyThreadCount) {
    // Enough strands that the arrays are made side by side and the copy spans many chunks;
    // empty strands among them, and channels that fall short of the end.
    std::vector<uint64_t> counts(40000);
    // The counts repeat 0, 2, 4, 1, 3: one strand in five is empty, and 40,000 strands hold 80,000
    // points.
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = (i * 7) % 5;
    StrandSet set = indexedStrands(counts);
    std::vector<float>& a = set.addStrandChannel("a", 1.5f);
    // Strands from 30,000 on have no stored value. The runs 39,999 down to 29,000 and 25,000 up to
    // 34,999 both cross that edge, so a single run changes from stored values to defaults.
    a.resize(30000);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<float>(i);
    std::vector<float>& b = set.addPointChannel("b", 2.5f);
    // Half of 80,000 points is 40,000 values. At ten points per five strands they end exactly
    // behind strand 19,999, and later strands take the default 2.5.
    b.resize(set.pointCount() / 2);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = -static_cast<float>(i);

    std::vector<uint64_t> indices;
    for (uint64_t s = 0; s < 1000; ++s)
        indices.push_back(s);
    for (uint64_t s = 1000; s < 20000; s += 2)
        indices.push_back(s);
    // Stops at 28,999, far above zero, so the unsigned counter can't wrap round.
    for (uint64_t s = 39999; s >= 29000; --s)
        indices.push_back(s);
    // Neighbouring repeats such as 5, 5, 6 must not be taken for one ascending run, and the jump
    // from 39,999 to 0 breaks a run at both ends of the set.
    indices.insert(indices.end(), {5, 5, 6, 7, 7, 39998, 39999, 0});
    for (uint64_t s = 25000; s < 35000; ++s)
        indices.push_back(s);
    // The largest index is 39,999, so narrowing to 32 bits loses nothing and both overloads can
    // share one expected result.
    const std::vector<uint32_t> narrow(indices.begin(), indices.end());
    const PlainSubset expected = plainSubset(set, indices);

    for (const std::size_t threads : {1, 2, 8}) {
        setThreadCount(threads);
        for (const bool wide : {true, false}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << (wide ? 64 : 32));
            expectPlainSubset(wide ? set.subset(indices) : set.subset32(narrow), expected);
        }
    }
    setThreadCount(0);
}

// subsetsOfAscending takes several lists at once, and each result must equal the subset taken for
// that list alone, even where lists share strands.
TEST(StrandSetBuilding, SubsetsOfAscendingListsInOneSweepMatchAStrandByStrandCopy) {
    std::vector<uint64_t> counts(40000);
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = (i * 7) % 5;
    StrandSet set = indexedStrands(counts);
    set.addStrandChannel("a", 1.5f).resize(30000, 4.0f);
    set.addPointChannel("b", 2.5f).resize(set.pointCount() / 2, -3.0f);
    // Lists that divide the strands between them, one that shares strands with them, a run
    // across many sweep blocks and an empty list.
    std::vector<std::vector<uint32_t>> lists(5);
    // Because s only grows, each list comes out ascending. Lists 0 and 1 split the strands by
    // hash, list 2 takes every third strand again, list 3 is the run from 1,700 to 8,999 and list
    // 4 stays empty.
    for (uint32_t s = 0; s < 40000; ++s) {
        lists[hashMix(s) % 2].push_back(s);
        if (s % 3 == 0)
            lists[2].push_back(s);
        if (s >= 1700 && s < 9000)
            lists[3].push_back(s);
    }
    std::vector<PlainSubset> expected;
    for (const std::vector<uint32_t>& list : lists)
        expected.push_back(plainSubset(set, std::vector<uint64_t>(list.begin(), list.end())));
    for (const std::size_t threads : {1, 2, 8}) {
        setThreadCount(threads);
        const std::vector<StrandSet> subsets = set.subsetsOfAscending(lists);
        // The loop below indexes both vectors by k, so the sizes must agree first; the empty list
        // also has to yield a set in its place.
        ASSERT_EQ(subsets.size(), lists.size());
        for (std::size_t k = 0; k < lists.size(); ++k) {
            SCOPED_TRACE(testing::Message() << threads << " threads, list " << k);
            expectPlainSubset(subsets[k], expected[k]);
        }
    }
    setThreadCount(0);
}

// Four ways of taking strands run through one check on the same short-channelled set. The ids pin
// down which strands survive, so a value can't look right merely because another strand was kept.
TEST(StrandSetBuilding, SubsetsTakeTheDefaultWhereAChannelFallsShort) {
    const StrandSet set = testkit::shortChannelStrands();
    struct Case {
        std::string what;
        std::function<StrandSet(const StrandSet&)> take;
        std::vector<uint64_t> ids;
    };
    // Strand 100 is the one that onlyShafts keeps and stripFeatherShafts drops. The density case
    // loses 101 alone, which leaves a gap in the middle of the kept strands.
    const std::vector<Case> cases = {
        {"subset",
         [](const StrandSet& s) {
             return s.subset({3, 1, 0, 1});
         },
         {103, 101, 100, 101}},
        {"onlyShafts", [](const StrandSet& s) { return onlyShafts(s); }, {100}},
        {"stripFeatherShafts",
         [](const StrandSet& s) { return stripFeatherShafts(s); },
         {101, 102, 103}},
        {"applyBarbDensity",
         [](const StrandSet& s) { return applyBarbDensity(s, 0.0f, 1.0f); },
         {100, 102, 103}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StrandSet result = c.take(set);
        EXPECT_EQ(result.ids.get(), c.ids);
        EXPECT_TRUE(result.validate());
        testkit::expectCoveredOrDefault(result, set);
    }
}

// Whether a strand is kept follows from its id and the fraction alone. A fraction of 1 keeps every
// id tried here, while 0 and NaN keep none.
TEST(StrandSetBuilding, KeepStrandIsStableAndGrowsWithTheFraction) {
    uint64_t keptLow = 0;
    uint64_t keptHigh = 0;
    for (uint64_t id = 0; id < 10000; ++id) {
        EXPECT_TRUE(detail::keepStrand(id, 1.0f));
        EXPECT_FALSE(detail::keepStrand(id, 0.0f));
        EXPECT_FALSE(detail::keepStrand(id, std::nanf("")));
        const bool low = detail::keepStrand(id, 0.3f);
        const bool high = detail::keepStrand(id, 0.6f);
        // Reads as an implication: an id kept at 0.3 must also be kept at 0.6. Raising the
        // fraction therefore adds strands and never swaps one for another.
        EXPECT_TRUE(!low || high) << id;
        keptLow += low;
        keptHigh += high;
    }
    // Roughly the fraction, far from the extremes.
    EXPECT_NEAR(static_cast<double>(keptLow) / 10000, 0.3, 0.05);
    // The tolerance allows 5,500 to 6,500 kept ids out of 10,000.
    EXPECT_NEAR(static_cast<double>(keptHigh) / 10000, 0.6, 0.05);

    const StrandSet set = indexedStrands(std::vector<uint64_t>(1000, 2));
    // The thinned set must hold exactly the ids that keepStrand accepts, in source order, so a
    // strand's fate doesn't depend on its position.
    const StrandSet thinned = set.subsetByFraction(0.4f);
    std::vector<uint64_t> expected;
    for (const uint64_t id : set.ids.get())
        if (detail::keepStrand(id, 0.4f))
            expected.push_back(id);
    EXPECT_EQ(thinned.ids.get(), expected);
}

// A reset drops the old content: ids, roots and points return to zero values, widths to 1 and
// channels to their defaults at the new lengths. Only the channels themselves survive.
TEST(StrandSetBuilding, ResetTopologyResizesEverythingAndKeepsChannels) {
    StrandSet set = indexedStrands({4, 3});
    set.addStrandChannel("a", 3.0f);
    set.addPointChannel("b", 2.0f);
    set.resetTopology({2, 0, 3});
    EXPECT_EQ(set.offsets.get(), (std::vector<uint64_t>{0, 2, 2, 5}));
    EXPECT_EQ(set.ids.get(), std::vector<uint64_t>(3, 0));
    EXPECT_EQ(set.roots.get(), std::vector<StrandRoot>(3));
    EXPECT_EQ(set.points.get(), std::vector<Vec3f>(5));
    EXPECT_EQ(set.widths.get(), std::vector<float>(5, 1.0f));
    EXPECT_EQ(*set.strandChannel("a"), std::vector<float>(3, 3.0f));
    EXPECT_EQ(*set.pointChannel("b"), std::vector<float>(5, 2.0f));
    EXPECT_TRUE(set.validate());
}

// With flags 3 a reset may hand out recycled arrays as they are, so the caller has to write each
// point and width before reading it. With flags 0 the old contents must not show through.
TEST(StrandSetBuilding, ResetKeepsSparesUninitialisedOnlyWhenAsked) {
    // 2^20 points: both the points and the widths arrays are pooled.
    const uint64_t strands = 1 << 16;
    const uint64_t perStrand = 16;
    for (const unsigned flags : {0u, 3u}) {
        SCOPED_TRACE(flags);
        // Empties the pools first, so the spares found below can only be those left by the stale
        // set.
        releaseArrayPools();
        {
            StrandSet stale;
            // The same size as the reset below, so these arrays fit it when they go back to the
            // pools at the end of this scope. The 9 in the last element marks them.
            stale.resetUniform(strands, perStrand);
            std::vector<Vec3f>& p = stale.points.mutate(stale.arrayMutex);
            std::vector<float>& w = stale.widths.mutate(stale.arrayMutex);
            p.back() = {9.0f, 9.0f, 9.0f};
            w.back() = 9.0f;
        }
        StrandSet set;
        std::vector<uint64_t> counts(strands, perStrand);
        set.resetTopology(counts, flags);
        // A surviving 9 proves both that the spare was reused and that filling was skipped; 0 for
        // points and 1 for widths are the normal defaults.
        EXPECT_EQ(set.points.get().back().x, flags == 3 ? 9.0f : 0.0f);
        EXPECT_EQ(set.widths.get().back(), flags == 3 ? 9.0f : 1.0f);
    }
}

TEST(StrandSetBuilding, LargeResetsGiveEveryArrayAndChannelItsDefaultAtAnyThreadCount) {
    // 2^20 points, so the arrays are made side by side; with stale spares in the pools the
    // point-sized float arrays come from them and must be filled, without they are new.
    const uint64_t strands = 1 << 16;
    const std::vector<uint64_t> counts(strands, 16);
    // Counts wrong elements instead of comparing whole vectors, so no second array of a million
    // values is needed and a failure prints one number. The negated equality also counts a NaN as
    // wrong.
    const auto countOff = [](const auto& values, const auto& expected) {
        return std::count_if(values.begin(), values.end(),
                             [&](const auto& v) { return !(v == expected); });
    };
    for (const std::size_t threads : {1, 2, 8}) {
        setThreadCount(threads);
        for (const bool stale : {false, true}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, stale " << stale);
            releaseArrayPools();
            if (stale) {
                // Two spares, because the reset needs two float arrays of 65,536 * 16 values: the
                // widths and the point channel. Both go to the pool full of 7 when this block
                // ends.
                detail::SharedArray<float> first;
                detail::SharedArray<float> second;
                first.assignFilled(strands * 16, 7.0f);
                second.assignFilled(strands * 16, 7.0f);
            }
            // Starts with only four points, so the reset can't get by with the arrays the set
            // already has.
            StrandSet set = indexedStrands({3, 1});
            set.addStrandChannel("zero", 0.0f);
            set.addStrandChannel("minus", -1.0f);
            set.addPointChannel("two", 2.0f);
            set.resetTopology(counts);
            ASSERT_TRUE(set.validate());
            EXPECT_EQ(countOff(set.ids.get(), uint64_t{0}), 0);
            EXPECT_EQ(countOff(set.roots.get(), StrandRoot{}), 0);
            EXPECT_EQ(countOff(set.points.get(), Vec3f{}), 0);
            EXPECT_EQ(countOff(set.widths.get(), 1.0f), 0);
            EXPECT_EQ(countOff(*set.strandChannel("zero"), 0.0f), 0);
            EXPECT_EQ(countOff(*set.strandChannel("minus"), -1.0f), 0);
            EXPECT_EQ(countOff(*set.pointChannel("two"), 2.0f), 0);
        }
    }
    setThreadCount(0);
    releaseArrayPools();
}

// Strand i begins at 4 * i, and the loop includes i = 70,000, the closing offset that equals the
// point count of 280,000.
TEST(StrandSetBuilding, ResetUniformWritesEveryOffset) {
    StrandSet set;
    set.resetUniform(70000, 4);
    ASSERT_EQ(set.offsets.get().size(), 70001u);
    for (uint64_t i = 0; i <= 70000; ++i)
        ASSERT_EQ(set.offsets.get()[i], 4 * i) << i;
    EXPECT_EQ(set.pointCount(), 280000u);
    EXPECT_TRUE(set.validate());
}

// Taking points moves the buffer when the source is its only holder and copies it otherwise.
// Addresses tell the two apart, since the contents would be equal either way.
TEST(StrandSetBuilding, TakePointsMovesFromASoleHolderAndCopiesFromAShared) {
    StrandSet owner = indexedStrands({4, 3});
    const Vec3f* data = owner.points.get().data();
    StrandSet taker = indexedStrands({4, 3});
    // The counter isn't tied to a set, so only its change from this value means anything.
    const uint64_t stolen = detail::stolenArrayCount();
    EXPECT_EQ(taker.takePoints(owner).data(), data);
    EXPECT_EQ(detail::stolenArrayCount(), stolen + 1);
    // After a move the source is left without points, though its strands were not cleared; it
    // needs new points before it is used as a set again.
    EXPECT_EQ(owner.pointCount(), 0u);

    // A second holder of the same buffer, which forces the next take to copy and leave taker as it
    // was.
    const StrandSet third(taker);
    StrandSet copier = indexedStrands({7});
    EXPECT_NE(copier.takePoints(taker).data(), data);
    EXPECT_EQ(detail::stolenArrayCount(), stolen + 1);
    EXPECT_EQ(taker.points.get().data(), data);
    EXPECT_EQ(copier.points.get(), third.points.get());

    StrandSet widthTaker;
    // Works on a set without any strands: only the array changes hands, and seven widths arrive.
    widthTaker.takeWidths(copier);
    EXPECT_EQ(widthTaker.widths.get().size(), 1u * 7);
    EXPECT_TRUE(copier.widths.get().empty());
}

// Copying gives a set its own buffer with equal contents, while sharing gives it the same buffer.
TEST(StrandSetBuilding, CopyAndShareOfPointsAndWidths) {
    StrandSet source = indexedStrands({4, 3});
    // Fills the cache before the share, so that the share has bounds to pass on; copy never
    // computes any itself.
    source.extent();
    StrandSet copy = indexedStrands({4, 3});
    EXPECT_NE(copy.copyPointsFrom(source).data(), source.points.get().data());
    EXPECT_EQ(copy.points.get(), source.points.get());
    EXPECT_NE(copy.copyWidthsFrom(source).data(), source.widths.get().data());
    copy.sharePointsFrom(source);
    EXPECT_EQ(copy.points.get().data(), source.points.get().data());
    EXPECT_TRUE(copy.extentCached.load());
    EXPECT_FALSE(source.points.isUnique());
}

// Clearing removes strands and cards but keeps the channels with their defaults, so strands added
// later are still filled in.
TEST(StrandSetBuilding, ClearKeepsChannelNamesAndDefaults) {
    StrandSet set = indexedStrands({4, 3});
    set.addPointChannel("b", 2.0f);
    set.addStrandChannel("a", 1.0f);
    set.cards.push_back(nullptr);
    set.clear();
    EXPECT_TRUE(set.validate());
    EXPECT_EQ(set.strandCount(), 0u);
    EXPECT_EQ(set.pointChannelNames(), std::vector<std::string>{"b"});
    EXPECT_EQ(set.strandChannelDefault("a"), 1.0f);
    EXPECT_TRUE(set.cards.empty());
}

// Folds the results of several operations into one hash per thread setting. The hashes are only
// compared with each other, so this test shows agreement, not that the values are right.
TEST(StrandSetBuilding, ParallelResultsDoNotDependOnThreadCount) {
    StrandSet set = indexedStrands(std::vector<uint64_t>(3000, 3));
    set.addStrandChannel("a", 1.0f);
    set.addPointChannel("b", 2.0f);
    std::vector<uint64_t> everyOther;
    for (uint64_t i = 0; i < set.strandCount(); i += 2)
        everyOther.push_back(i);
    std::vector<uint64_t> hashes;
    for (const std::size_t threads : {1, 2, 0}) {
        setThreadCount(threads);
        StrandSet uniform;
        uniform.resetUniform(100000, 3);
        const StrandSet::Extent e = set.subset(everyOther).extent();
        // The nesting order is fixed, so a difference in the subset, the thinned set, the uniform
        // set or the bounds reaches the final hash.
        hashes.push_back(
            hashCombine(hashCombine(hashCombine(set.subset(everyOther).contentHash(),
                                                set.subsetByFraction(0.5f).contentHash()),
                                    uniform.contentHash()),
                        static_cast<double>(e.maxLength + e.max.x)));
    }
    setThreadCount(0);
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[0], hashes[2]);
}

} // namespace
} // namespace velloran
