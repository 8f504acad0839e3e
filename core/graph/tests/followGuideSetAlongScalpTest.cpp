/*
 * Checks that a guide set standing on one pose of a scalp can be carried to another pose and back
 * by the roots of its guides. The scalps are a flat grid and a copy turned about Z and shifted, so
 * the expected points can be worked out by undoing that turn. The function takes the target pose
 * before the pose the guides stand on, and swapping the two reverses the carry.
 */
#include "graph/followGuideSetAlongScalp.h"

#include "carryFixtures.h"
#include "guides/GuideSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using carrytest::gridScalp;
using carrytest::turnAboutZ;
using carrytest::turnedScalp;

// Guides standing on the current (turned) scalp.
std::shared_ptr<const GuideSet> guidesOn(const ScalpMesh& current) {
    auto set = std::make_shared<GuideSet>();
    // One guide for each case: three points on a triangle, three points with no triangle, a single
    // point on a triangle, and no points at all.
    const struct {
        StrandRoot root;
        int points;
    } guides[] = {
        {{0, 0.2f, 0.3f}, 3}, {{-1, 0, 0}, 3}, {{5, 0.4f, 0.4f}, 1}, {{3, 0.1f, 0.6f}, 0}};
    uint64_t id = 1;
    for (const auto& g : guides) {
        // The guide without a triangle has no position on the scalp and starts at a fixed point
        // instead. Point k then lies k steps of (0.2, 0.1, 0.5) from the base.
        const Vec3f base =
            current.isValidRoot(g.root) ? current.positionAt(g.root) : Vec3f{1.0f, 1.0f, 0.0f};
        std::vector<Vec3f> points;
        for (int k = 0; k < g.points; ++k)
            points.push_back(base + Vec3f{0.2f, 0.1f, 0.5f} * static_cast<float>(k));
        set->addGuide(id++, std::move(points)).root = g.root;
    }
    set->guides[0].frameUp = {0, 1, 0};
    return set;
}

TEST(followGuideSetAlongScalp, NullAndUnmovedSetsComeBackAsTheyAre) {
    const auto rest = gridScalp(3);
    // A distinct mesh with equal points: the set must come back as the same pointer because the
    // positions match, not because the scalps are one object.
    const auto same = std::make_shared<const ScalpMesh>(rest->withPoints(rest->points()));
    const auto set = guidesOn(*rest);
    EXPECT_EQ(followGuideSetAlongScalp(nullptr, *rest, *same), nullptr);
    EXPECT_EQ(followGuideSetAlongScalp(set, *rest, *same), set);
}

TEST(followGuideSetAlongScalp, CarriesToTheFirstPoseAndBack) {
    const auto rest = gridScalp(3);
    const auto current = turnedScalp(*rest, 90, {2.0f, -1.0f, 0.5f});
    const auto onCurrent = guidesOn(*current);
    const auto onRest = followGuideSetAlongScalp(onCurrent, *rest, *current);
    ASSERT_NE(onRest, onCurrent);
    ASSERT_EQ(onRest->guides.size(), onCurrent->guides.size());
    for (std::size_t i = 0; i < onCurrent->guides.size(); ++i) {
        const Guide& before = onCurrent->guides[i];
        const Guide& after = onRest->guides[i];
        ASSERT_EQ(after.points.size(), before.points.size());
        // The single point counts as rooted and moves too. Only the guide with face -1 keeps its
        // place.
        const bool rooted = before.root.face >= 0;
        for (std::size_t k = 0; k < before.points.size(); ++k) {
            // On the rest pose: the current pose's turn and shift undone.
            const Vec3f expected =
                rooted ? turnAboutZ(before.points[k] - Vec3f{2.0f, -1.0f, 0.5f}, -90)
                       : before.points[k];
            EXPECT_NEAR(after.points[k].x, expected.x, 1e-5f) << i << " " << k;
            EXPECT_NEAR(after.points[k].y, expected.y, 1e-5f) << i << " " << k;
            EXPECT_NEAR(after.points[k].z, expected.z, 1e-5f) << i << " " << k;
        }
        EXPECT_EQ(after.id, before.id);
        EXPECT_EQ(after.root, before.root);
        // The frame's up direction is copied as it stands. The first guide's (0, 1, 0) would lie
        // along X if it had been turned by 90 degrees.
        EXPECT_EQ(after.frameUp, before.frameUp);
    }
    // The poses are swapped, so the guides return to the current one and must land on their
    // starting points.
    const auto back = followGuideSetAlongScalp(onRest, *current, *rest);
    for (std::size_t i = 0; i < onCurrent->guides.size(); ++i)
        for (std::size_t k = 0; k < onCurrent->guides[i].points.size(); ++k) {
            const Vec3f d = back->guides[i].points[k] - onCurrent->guides[i].points[k];
            EXPECT_LT(length(d), 1e-5f) << i << " " << k;
        }
}

} // namespace
} // namespace velloran
