#include "graph/previewStrands.h"

#include "GraphTestOperators.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

std::shared_ptr<const StrandSet> withPreview(const std::vector<float>& values) {
    std::shared_ptr<StrandSet> strands = graphtest::makeStrands(values.size(), 2);
    strands->addStrandChannel("_preview", 1.0f) = values;
    strands->addStrandChannel("width", 0.5f);
    return strands;
}

TEST(PreviewStrands, PreviewOnlyStrandsLeaveTheOutput) {
    struct Case {
        std::vector<float> values;
        std::vector<int32_t> map;
        std::vector<uint64_t> keptIds;
    };
    const std::vector<Case> cases = {
        {{0.0f, 1.0f, 2.0f}, {0, 1, -1}, {100, 101}},
        {{2.0f, 1.49f, 1.5f, 0.2f}, {-1, 0, -1, 1}, {101, 103}},
        {{0.0f, 1.0f, 1.4f}, {}, {100, 101, 102}},
    };
    for (const Case& c : cases) {
        const auto strands = withPreview(c.values);
        EXPECT_EQ(hasPreviewOnlyStrands(*strands), !c.map.empty());
        EXPECT_EQ(outputIndexMap(*strands), c.map);
        const auto out = withoutPreviewStrands(strands);
        ASSERT_NE(out, strands);
        EXPECT_EQ(out->ids.get(), c.keptIds);
        EXPECT_EQ(out->strandChannel("_preview"), nullptr);
        EXPECT_NE(out->strandChannel("width"), nullptr);
        EXPECT_EQ(strands->strandChannel("_preview")->size(), c.values.size());
    }
}

TEST(PreviewStrands, SetsWithoutTheChannelAreHandedOutAsTheyAre) {
    const std::shared_ptr<const StrandSet> plain = graphtest::makeStrands(3, 2);
    EXPECT_EQ(withoutPreviewStrands(plain), plain);
    EXPECT_EQ(withoutPreviewStrands(nullptr), nullptr);
    EXPECT_FALSE(hasPreviewOnlyStrands(*plain));
    EXPECT_TRUE(outputIndexMap(*plain).empty());
    // Keeping every strand shares the arrays.
    const auto all = withPreview({1.0f, 1.0f});
    EXPECT_EQ(&withoutPreviewStrands(all)->points.get(), &all->points.get());
}

} // namespace
} // namespace velloran
