/*
 * Runs short lists through smoothTubeSpec and compares the resulting vectors exactly, which works
 * because the values, strengths and weights are all binary fractions. A table of cases varies
 * samples, passes, strength and weights on the width list alone. A second test then uses the mask
 * to show which lists are smoothed and what is carried over untouched.
 */
#include "guides/smoothTubeSpec.h"

#include "guides/CustomTubeShape.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velloran {
namespace {

TEST(SmoothTubeSpec, InteriorValuesMoveTowardsTheirNeighbours) {
    const std::vector<float> bump = {0, 1, 0};
    const std::vector<float> two = {1, 1};
    const std::vector<float> wild = {9, 9, 9};
    const std::vector<float> half = {0, 0.5f, 0};
    struct Case {
        const char* what;
        std::vector<float> width;
        uint64_t samples;
        int passes;
        float strength;
        const std::vector<float>* weights;
        std::vector<float> expected;
    };
    // At full strength an interior value becomes the mean of its neighbours, and the ends stay
    // put. {0, 1, 0, 1, 0} gives {0, 0, 1, 0, 0}: the middle sees both old 1s, where updating in
    // place would give 0.5. A second pass gives {0, 0.5, 0, 0.5, 0}.
    const std::vector<Case> cases = {
        {"full strength", bump, 3, 1, 1, nullptr, {0, 0, 0}},
        {"half strength", bump, 3, 1, 0.5f, nullptr, {0, 0.5f, 0}},
        {"strength clamped to 1", bump, 3, 1, 2, nullptr, {0, 0, 0}},
        {"no strength", bump, 3, 1, -1, nullptr, {0, 1, 0}},
        {"weighted", bump, 3, 1, 1, &half, {0, 0.5f, 0}},
        {"weights clamped to 1", bump, 3, 1, 1, &wild, {0, 0, 0}},
        {"weights of another length", bump, 3, 1, 1, &two, {0, 0, 0}},
        {"no passes: resampled only", bump, 5, 0, 1, nullptr, {0, 0.5f, 1, 0.5f, 0}},
        {"passes read the previous pass", {0, 1, 0, 1, 0}, 5, 1, 1, nullptr, {0, 0, 1, 0, 0}},
        {"two passes", {0, 1, 0, 1, 0}, 5, 2, 1, nullptr, {0, 0.5f, 0, 0.5f, 0}},
        {"at least two samples", {0.5f}, 0, 3, 1, nullptr, {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        TubeSpec spec;
        spec.width = c.width;
        EXPECT_EQ(
            smoothTubeSpec(spec, tubeWidthList, c.samples, c.passes, c.strength, c.weights).width,
            c.expected)
            << c.what;
    }
}

TEST(SmoothTubeSpec, OnlyTheMaskedListsChange) {
    TubeSpec spec;
    spec.shape = 1;
    spec.custom = std::make_shared<CustomTubeShape>();
    // This bump would be flattened if the mask were ignored.
    spec.width = {0, 1, 0};
    spec.aspect = {1, 3, 1};
    spec.twist = {0, 2, 0};
    spec.extraTwist = {7, 8, 9};
    const TubeSpec result = smoothTubeSpec(spec, tubeAspectList | tubeTwistList, 3, 1, 1, nullptr);
    EXPECT_EQ(result.width, spec.width);
    EXPECT_EQ(result.aspect, (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(result.twist, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(result.extraTwist, spec.extraTwist);
    EXPECT_EQ(result.shape, 1);
    EXPECT_EQ(result.custom, spec.custom);
}

} // namespace
} // namespace velloran
