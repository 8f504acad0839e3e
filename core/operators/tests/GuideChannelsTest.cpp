#include "operators/interpolate/GuideChannels.h"

#include "guides/Guide.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

TEST(GuideChannels, NamesEveryValueOnceInTheOrderFirstMet) {
    std::vector<Guide> guides(3);
    guides[0].points = {{0, 0, 0}, {0, 1, 0}};
    guides[0].attributes = {{"thick", 2.0f}};
    guides[0].pointAttributes = {{"bend", {0.0f, 1.0f}}};
    guides[1].points = {{0, 0, 0}}; // unusable, but its names count
    guides[1].attributes = {{"alpha", 1.0f}, {"thick", 9.0f}};
    guides[1].pointAttributes = {{"empty", {}}, {"curl", {3.0f}}};
    guides[2].points = {{1, 0, 0}, {1, 2, 0}};
    guides[2].attributes = {{"curl", 0.5f}};
    const std::vector<const Guide*> usable = {&guides[0], &guides[2]};
    const GuideChannels channels = guideChannels(guides, usable, 3);
    EXPECT_EQ(channels.strandNames, (std::vector<std::string>{"thick", "alpha", "curl"}));
    ASSERT_EQ(channels.strandValues.size(), 3u);
    EXPECT_EQ(channels.strandValues[0], (std::vector<float>{2.0f, 0.0f}));
    EXPECT_EQ(channels.strandValues[2], (std::vector<float>{0.0f, 0.5f}));
    EXPECT_EQ(channels.pointNames, (std::vector<std::string>{"bend", "curl"}));
    ASSERT_EQ(channels.pointValues.size(), 2u);
    // "bend" along the first guide's points; the second lacks it and has no such value.
    EXPECT_EQ(channels.pointValues[0], (std::vector<float>{0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f}));
    // "curl": the first guide has neither; the second takes its per-guide value.
    EXPECT_EQ(channels.pointValues[1], (std::vector<float>{0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f}));
}

} // namespace
} // namespace velloran
