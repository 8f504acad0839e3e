/*
 * Merges drawn flow arrows into a prepared 100 x 100 view and checks the two results separately.
 * Arrow directions keep a sense and a weight for each pixel, while the orientation field ignores
 * the sense. The field is shared, so the merge has to replace the view's pointer and leave the old
 * field unchanged.
 */
#include "reference/mergeFlowArrows.h"

#include "referenceScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

std::vector<FlowArrowSample> arrowAlongX(float y, float sense) {
    // Forty samples at pixel centres from x = 30.5 to 69.5; sense is +1 or -1 along x.
    std::vector<FlowArrowSample> samples;
    for (int x = 30; x < 70; ++x)
        samples.push_back({static_cast<float>(x) + 0.5f, y, sense, 0.0f, 1});
    return samples;
}

TEST(mergeFlowArrows, OppositeArrowsCancelTheirSenseButKeepTheirOrientation) {
    PreparedView view = testkit::flatView(1.0f, 0.0f);
    // Holding the old field keeps it alive, so its address cannot be reused and the pointers can
    // be compared after the merge.
    const auto shared = view.field;
    std::vector<FlowArrowSample> samples = arrowAlongX(50.5f, 1.0f);
    const std::vector<FlowArrowSample> back = arrowAlongX(50.5f, -1.0f);
    samples.insert(samples.end(), back.begin(), back.end());
    mergeFlowArrows(view, samples, 4.0f, 2.0f);
    ASSERT_EQ(view.arrowDirections.size(), 3u * 100 * 100);
    const std::size_t p = view.pixelIndex(50.5f, 50.5f);
    // The third value is the weight of the sense: +1 and -1 cancel to 0 here, while a single arrow
    // below gives more than 0.9. In the field both arrows double to the same vector (1, 0) and
    // reinforce each other.
    EXPECT_NEAR(view.arrowDirections[3 * p + 2], 0.0f, 1e-3f);
    // The field is a new copy with horizontal orientation at full weight; the old one is kept.
    ASSERT_NE(view.field, shared);
    EXPECT_NEAR(view.field->vectors[2 * p], 1.0f, 1e-5f);
    EXPECT_EQ(shared->vectors[2 * p], 0.0f);

    PreparedView one = testkit::flatView(1.0f, 0.0f);
    mergeFlowArrows(one, arrowAlongX(50.5f, 1.0f), 4.0f, 2.0f);
    EXPECT_NEAR(one.arrowDirections[3 * p], 1.0f, 1e-6f);
    EXPECT_GT(one.arrowDirections[3 * p + 2], 0.9f);
}

TEST(mergeFlowArrows, AFieldOfAnotherSizeOnlyGetsArrowDirections) {
    PreparedView view = testkit::flatView(1.0f, 0.0f);
    const auto small = std::make_shared<const OrientationField>(zeroOrientationField(50, 50));
    view.field = small;
    mergeFlowArrows(view, arrowAlongX(50.5f, 1.0f), 4.0f, 2.0f);
    // A 50 x 50 field cannot take samples of the 100 x 100 view, so the pointer itself must stay
    // the same.
    EXPECT_EQ(view.field, small);
    EXPECT_EQ(view.arrowDirections.size(), 3u * 100 * 100);

    PreparedView untouched = testkit::flatView();
    mergeFlowArrows(untouched, {}, 4.0f, 2.0f);
    // Without samples the array stays empty and is not filled with zeros.
    EXPECT_TRUE(untouched.arrowDirections.empty());
}

} // namespace
} // namespace velloran
