/*
 * Checks how geometry arrays are recycled from one share to the next. share makes a geometry the
 * last one and keeps the one before it; take hands that older one back, with its contents and
 * storage, provided nobody else holds it. In all other cases take gives an empty geometry.
 */
#include "display/detail/GeometryRecycler.h"

#include "display/DisplayGeometry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velloran {
namespace {

// The value and its negation let a test tell which geometry came back and that its arrays were not
// mixed up.
DisplayGeometry geometryOf(float value) {
    DisplayGeometry g;
    g.positions.assign(6, value);
    g.indices.assign(4, 7);
    g.normals.assign(6, -value);
    return g;
}

TEST(GeometryRecycler, HandsBackTheGeometryOfTwoSharesAgoOnceNobodyHoldsIt) {
    detail::GeometryRecycler recycler;
    EXPECT_TRUE(recycler.take().positions.empty());
    EXPECT_EQ(recycler.last(), nullptr);
    recycler.share(geometryOf(1.0f));
    // The last one is still drawn from.
    EXPECT_TRUE(recycler.take().positions.empty());
    // A raw pointer on purpose: a shared one would count as a holder and block the reuse tested
    // below.
    const float* first = recycler.last()->positions.data();
    recycler.share(geometryOf(2.0f));
    EXPECT_EQ(recycler.last()->positions, std::vector<float>(6, 2.0f));
    const DisplayGeometry taken = recycler.take();
    // The same address means the storage itself was passed on, not copied.
    EXPECT_EQ(taken.positions.data(), first);
    EXPECT_EQ(taken.positions, std::vector<float>(6, 1.0f));
    EXPECT_EQ(taken.indices, std::vector<uint32_t>(4, 7));
    EXPECT_EQ(taken.normals, std::vector<float>(6, -1.0f));
    // Handed back once.
    EXPECT_TRUE(recycler.take().positions.empty());
}

TEST(GeometryRecycler, GeometryStillHeldIsNotHandedBack) {
    detail::GeometryRecycler recycler;
    const std::shared_ptr<const DisplayGeometry> held = recycler.share(geometryOf(1.0f));
    recycler.share(geometryOf(2.0f));
    EXPECT_TRUE(recycler.take().positions.empty());
    EXPECT_EQ(held->positions, std::vector<float>(6, 1.0f));
    // Geometry 2 moves into the kept place and is free to go, while geometry 1 stays with its
    // holder, untouched.
    recycler.share(geometryOf(3.0f));
    EXPECT_EQ(recycler.take().positions, std::vector<float>(6, 2.0f));
    EXPECT_EQ(held->positions, std::vector<float>(6, 1.0f));
}

TEST(GeometryRecycler, AnEmptyGeometryDropsTheOneKept) {
    detail::GeometryRecycler recycler;
    recycler.share(geometryOf(1.0f));
    recycler.share(geometryOf(2.0f));
    recycler.share(DisplayGeometry{});
    EXPECT_TRUE(recycler.take().positions.empty());
    // The one before this share was the empty geometry, so there is still nothing to reuse; only
    // the next share puts 3 in the kept place.
    recycler.share(geometryOf(3.0f));
    EXPECT_TRUE(recycler.take().positions.empty());
    recycler.share(geometryOf(4.0f));
    EXPECT_EQ(recycler.take().positions, std::vector<float>(6, 3.0f));
}

} // namespace
} // namespace velloran
