/*
 * Checks the weighted mean of several tube specs. Each list is sampled at a number of even
 * positions, averaged there by weight, and the result is then shortened to as few values as still
 * describe it. Shape is not averaged but taken from the first spec.
 */
#include "guides/averageTubeSpec.h"

#include "guides/CustomTubeShape.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velloran {
namespace {

TubeSpec withWidth(std::vector<float> width) {
    TubeSpec spec;
    spec.width = std::move(width);
    return spec;
}

TEST(AverageTubeSpec, WeightedMeansCompressedToTheFewestValues) {
    const TubeSpec thin = withWidth({0.1f});
    const TubeSpec thick = withWidth({0.3f});
    const TubeSpec tapered = withWidth({0.1f, 0.3f});
    const TubeSpec bump = withWidth({0, 1, 0});
    struct Case {
        const char* what;
        std::vector<const TubeSpec*> specs;
        std::vector<float> weights;
        uint64_t samples;
        std::vector<float> expected;
    };
    // With weights 1 and 3 the mean is (0.1 + 3 * 0.3) / 4 = 0.25. A constant result shrinks to
    // one value and a straight ramp to its two ends. In the last case 0 samples are raised to 2,
    // which see only the ends of the bump, 0 and 0, so its peak is lost and {0} remains.
    const std::vector<Case> cases = {
        {"equal weights", {&thin, &thick}, {1, 1}, 8, {0.2f}},
        {"one weight three times the other", {&thin, &thick}, {1, 3}, 8, {0.25f}},
        {"no positive weight: the first spec", {&thick, &thin}, {-1, 0}, 8, {0.3f}},
        {"missing weights count 0", {&thin, &thick}, {1}, 8, {0.1f}},
        {"a linear list keeps its ends", {&tapered}, {1}, 8, {0.1f, 0.3f}},
        {"a bump keeps every sample", {&bump}, {1}, 3, {0, 1, 0}},
        {"at least two samples", {&bump}, {1}, 0, {0}},
    };
    for (const Case& c : cases) {
        const std::vector<float> width = averageTubeSpec(c.specs, c.weights, c.samples).width;
        // Stops here on a wrong length, as the loop indexes the expected list by the result's
        // size.
        ASSERT_EQ(width.size(), c.expected.size()) << c.what;
        for (std::size_t k = 0; k < width.size(); ++k)
            EXPECT_FLOAT_EQ(width[k], c.expected[k]) << c.what << " value " << k;
    }
}

TEST(AverageTubeSpec, ShapeFromTheFirstClampedAspectsAndNoExtraTwist) {
    TubeSpec first;
    first.shape = 2;
    // Clamped to 100 before averaging: (100 + 2) / 2 = 51, where the raw values would give 251.
    first.aspect = {500};
    first.twist = {1};
    // Neither carried over nor mixed into the twist, which stays (1 + 3) / 2 = 2.
    first.extraTwist = {5};
    TubeSpec second;
    second.custom = std::make_shared<CustomTubeShape>();
    second.aspect = {2};
    second.twist = {3};
    const TubeSpec mean = averageTubeSpec({&first, &second}, {1, 1}, 4);
    EXPECT_EQ(mean.shape, 2);
    EXPECT_EQ(mean.custom, nullptr);
    EXPECT_EQ(mean.aspect, (std::vector<float>{51}));
    EXPECT_EQ(mean.twist, (std::vector<float>{2}));
    EXPECT_TRUE(mean.extraTwist.empty());

    // No specs at all gives a default tube; the hash compares its shape and three lists at once.
    const TubeSpec none = averageTubeSpec({}, {}, 4);
    EXPECT_EQ(tubeSpecHash(0, none), tubeSpecHash(0, TubeSpec{}));
}

} // namespace
} // namespace velloran
