/*
 * Checks how strands are split by their "_preview" channel into those that are shown and those
 * that go to the output. The same set is put through the index, map and filter functions, whose
 * answers must agree. Sets without the channel pass through untouched, and lostPreviewChannel
 * compares two sets by their points and channel.
 */
#include "graph/previewStrands.h"

#include "GraphTestOperators.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

std::shared_ptr<const StrandSet> withPreview(const std::vector<float>& values) {
    std::shared_ptr<StrandSet> strands = graphtest::makeStrands(values.size(), 2);
    // The assignment replaces the fill value of 1 with one value per strand. "width" is there to
    // show that other channels survive the filter.
    strands->addStrandChannel("_preview", 1.0f) = values;
    strands->addStrandChannel("width", 0.5f);
    return strands;
}

// Values near 0 mean output only, near 1 both, near 2 preview only. In the second row 1.49 still
// goes out while 1.5 does not, and 0.2 goes out but is not shown.
TEST(PreviewStrands, PreviewOnlyStrandsLeaveTheOutput) {
    struct Case {
        std::vector<float> values;
        // Gives a strand's index in the output, or -1 if it is left out: {2, 1.49, 1.5, 0.2}
        // becomes {-1, 0, -1, 1}. Empty when no strand is left out, as in the third row.
        std::vector<int32_t> map;
        std::vector<uint64_t> keptIds;
        std::vector<uint64_t> shown;
    };
    const std::vector<Case> cases = {
        {{0.0f, 1.0f, 2.0f}, {0, 1, -1}, {100, 101}, {1, 2}},
        {{2.0f, 1.49f, 1.5f, 0.2f}, {-1, 0, -1, 1}, {101, 103}, {0, 1, 2}},
        {{0.0f, 1.0f, 1.4f}, {}, {100, 101, 102}, {1, 2}},
    };
    for (const Case& c : cases) {
        const auto strands = withPreview(c.values);
        EXPECT_EQ(shownStrandIndices(*strands), c.shown);
        EXPECT_EQ(hasPreviewOnlyStrands(*strands), !c.map.empty());
        EXPECT_EQ(outputIndexMap(*strands), c.map);
        const auto out = withoutPreviewStrands(strands);
        // Holds for the third row too: no strand leaves, but the channel does, so a new set is
        // needed.
        ASSERT_NE(out, strands);
        EXPECT_EQ(out->ids.get(), c.keptIds);
        EXPECT_EQ(out->strandChannel("_preview"), nullptr);
        EXPECT_NE(out->strandChannel("width"), nullptr);
        // The source set must keep its channel at full length; the filter works on a set of its
        // own.
        EXPECT_EQ(strands->strandChannel("_preview")->size(), c.values.size());
    }
}

TEST(PreviewStrands, SetsWithoutTheChannelAreHandedOutAsTheyAre) {
    const std::shared_ptr<const StrandSet> plain = graphtest::makeStrands(3, 2);
    EXPECT_EQ(withoutPreviewStrands(plain), plain);
    EXPECT_EQ(withoutPreviewStrands(nullptr), nullptr);
    EXPECT_FALSE(hasPreviewOnlyStrands(*plain));
    EXPECT_TRUE(outputIndexMap(*plain).empty());
    EXPECT_EQ(shownStrandIndices(*plain), (std::vector<uint64_t>{0, 1, 2}));
    // Keeping every strand shares the arrays.
    const auto all = withPreview({1.0f, 1.0f});
    // Compares addresses, not contents, so a copy with equal points would fail.
    EXPECT_EQ(&withoutPreviewStrands(all)->points.get(), &all->points.get());
}

TEST(PreviewStrands, LostPreviewChannelOnlyForTheSameStrandsWithoutTheChannel) {
    const auto strands = withPreview({1.0f, 0.0f});
    const auto kept = std::make_shared<const StrandSet>(*strands);
    auto dropped = std::make_shared<StrandSet>(*strands);
    dropped->strandChannels.erase("_preview");
    // Built from dropped, so the two differ just in moved having points of its own.
    auto moved = std::make_shared<StrandSet>(*dropped);
    moved->detachPoints();
    // A set compared with itself gives true even though it still has the channel.
    EXPECT_TRUE(lostPreviewChannel(strands, strands));
    EXPECT_FALSE(lostPreviewChannel(strands, kept)) << "the channel is still there";
    EXPECT_TRUE(lostPreviewChannel(strands, dropped));
    EXPECT_FALSE(lostPreviewChannel(strands, moved)) << "points of their own";
    EXPECT_FALSE(lostPreviewChannel(dropped, strands));
    EXPECT_FALSE(lostPreviewChannel(nullptr, strands));
}

} // namespace
} // namespace velloran
