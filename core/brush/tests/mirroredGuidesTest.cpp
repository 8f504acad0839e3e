/*
 * Extends a list of guide ids with the mirror partner of each, as an edit that works on both sides
 * needs. With a symmetry in force, zeros and repeats are dropped; with none, the list passes
 * through untouched.
 */
#include "brush/mirroredGuides.h"

#include "brushFixtures.h"
#include "guides/GuideHierarchy.h"
#include "mesh/Symmetry.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(mirroredGuides, EachIdThenItsPartnerWithoutZerosOrRepeats) {
    GuideHierarchy guides;
    const uint32_t group = guides.addGroup("primary", 0);
    guides.addGuide(group, {{0.5f, 0, 0}, {0.5f, 1, 0}}, TubeSpec{}, 5);
    // The mirror of 0.5 is -0.5, so this root is 0.05 off and must still be found as the partner.
    guides.addGuide(group, {{-0.45f, 0, 0}, {-0.45f, 1, 0}}, TubeSpec{}, 6);
    guides.addGuide(group, {{0, 0, 0.5f}, {0, 1, 0.5f}}, TubeSpec{}, 7);
    const Symmetry plane = makeSymmetry(0, 0.0f, false, nullptr);
    EXPECT_EQ(mirroredGuides(guides, {5, 5, 0}, plane), (std::vector<uint64_t>{5, 6}));
    EXPECT_EQ(mirroredGuides(guides, {7, 6}, plane), (std::vector<uint64_t>{7, 6, 5}))
        << "a guide on the plane is its own partner";
    const Symmetry none = makeSymmetry(-1, 0.0f, false, nullptr);
    EXPECT_EQ(mirroredGuides(guides, {5, 5, 0}, none), (std::vector<uint64_t>{5, 5, 0}));
    // Topology symmetry needs a scalp to work from; without one it acts like no symmetry, and the
    // zero stays in the list.
    const Symmetry topologyWithoutScalp = makeSymmetry(-1, 0.0f, true, nullptr);
    EXPECT_EQ(mirroredGuides(guides, {5, 0}, topologyWithoutScalp), (std::vector<uint64_t>{5, 0}));
}

} // namespace
} // namespace velloran
