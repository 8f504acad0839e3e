/*
 * Runs the clump operator on straight strands around one straight axis and checks where the points
 * land: on the axis, in a lock, in a ribbon, or pushed outward. StraightAxis supplies the centre
 * guide and the context, and each test adds its own settings. Strands and axis rise in steps of
 * 0.25, so point k sits at arc length 0.25 * k, which is also its height before the pull. Roots
 * never move, so the checks on pulled points start at point 1.
 */
#include "clumpFixtures.h"
#include "guides/GuideSet.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using optest::clumpWith;
using Settings = std::vector<std::pair<std::string, ParamValue>>;

// One clump whose axis runs straight up the z axis from the origin, 2 long, and strands rooted
// around it in z = 0, rising straight up in steps of 0.25.
struct StraightAxis {
    // The lambda fills the set while it is still mutable and hands it on as const. Nine points
    // give eight segments of 0.25, hence the length of 2.
    std::shared_ptr<const GuideSet> centers = [] {
        auto set = std::make_shared<GuideSet>();
        set->addGuide(1, optest::straightUp({}, 9, 0.25f));
        return std::shared_ptr<const GuideSet>(set);
    }();
    EvalContext context;

    // Strand ids count up from 10, and the points argument sets the length: 9 points match the
    // axis, 13 reach 3.0.
    static std::shared_ptr<const StrandSet> strandsAt(const std::vector<Vec3f>& roots, int points) {
        auto strands = std::make_shared<StrandSet>();
        for (std::size_t i = 0; i < roots.size(); ++i)
            strands->addStrand(10 + i, optest::straightUp(roots[i], points, 0.25f), {}, {});
        return strands;
    }

    std::shared_ptr<const StrandSet> clump(const std::shared_ptr<const StrandSet>& strands,
                                           Settings settings) {
        // settings is a copy, so the added entry does not reach the caller's list, which some
        // tests use for a second run. It selects the guide passed as the second input as the clump
        // centre.
        settings.push_back({"centersFrom", std::string("inputCurves")});
        auto op = clumpWith(settings);
        return optest::run(*op, context, strands, PortValue{centers});
    }
};

// The point's distance from the z axis, and its offset from it.
float offAxis(const Vec3f& p) { return std::hypot(p.x, p.y); }

// The constant profile of 1 keeps the pull at full strength all along the strand, so points can be
// expected on the axis itself instead of part of the way there.
const Settings fullPull = {{"strength", 1.0}, {"profile", Ramp(1.0f)}};

TEST(ClumpPull, AtFullStrengthPutsEveryPointOnTheAxisAtItsArcLength) {
    struct Case {
        std::string pastTip;
        int points;
        // Heights beyond the axis's length of 2 stay at 2 when gathering.
        bool gathers;
    };
    // With 7 points a strand ends at 1.5, short of the axis tip, so gathering changes no height.
    // With 13 it runs to 3.0: gather holds points 9 to 12 at height 2, while extend lets them go
    // on to 3.0.
    const Case cases[] = {{"gather", 7, false}, {"gather", 13, true}, {"extend", 13, false}};
    for (const Case& c : cases) {
        StraightAxis axis;
        const auto strands =
            StraightAxis::strandsAt({{0.3f, 0.1f, 0.0f}, {-0.2f, 0.4f, 0.0f}}, c.points);
        Settings settings = fullPull;
        settings.push_back({"pastTip", c.pastTip});
        const auto out = axis.clump(strands, settings);
        for (uint64_t i = 0; i < out->strandCount(); ++i) {
            EXPECT_EQ(out->strandPoints(i)[0], strands->strandPoints(i)[0]) << "the root stays";
            for (int k = 1; k < c.points; ++k) {
                const Vec3f& p = out->strandPoints(i)[k];
                const float ell = 0.25f * static_cast<float>(k);
                EXPECT_NEAR(offAxis(p), 0.0f, 1e-5f) << c.pastTip << " point " << k;
                // For example, point 10 has arc length 2.5 and is expected at 2.0 when gathered
                // but at 2.5 when extended.
                EXPECT_NEAR(p.z, c.gathers ? std::min(ell, 2.0f) : ell, 1e-5f)
                    << c.pastTip << " point " << k;
            }
        }
    }
}

TEST(ClumpPull, GathersALockEachStrandAtItsOwnOffsetTheSameEveryTime) {
    StraightAxis axis;
    std::vector<Vec3f> roots;
    // All roots lie 0.1 from the axis, so a spread in the final distances must come from the lock
    // and not from the roots. Steps of 0.5 radians over twelve roots stay short of a full turn, so
    // no two coincide.
    for (int i = 0; i < 12; ++i)
        roots.push_back({0.1f * std::cos(0.5f * i), 0.1f * std::sin(0.5f * i), 0.0f});
    const auto strands = StraightAxis::strandsAt(roots, 9);
    Settings settings = fullPull;
    settings.push_back({"lockRadius", 0.5});
    const auto out = axis.clump(strands, settings);
    float farthest = 0.0f;
    std::vector<float> offsets;
    for (uint64_t i = 0; i < out->strandCount(); ++i) {
        // Point 1 is the reference for the strand's offset, since point 0 stays at the root.
        const Vec3f first = out->strandPoints(i)[1];
        offsets.push_back(offAxis(first));
        for (int k = 1; k < 9; ++k) {
            const Vec3f& p = out->strandPoints(i)[k];
            EXPECT_NEAR(p.x, first.x, 1e-5f) << "strand " << i << " keeps one offset";
            EXPECT_NEAR(p.y, first.y, 1e-5f) << "strand " << i;
            EXPECT_NEAR(p.z, 0.25f * k, 1e-5f);
        }
        farthest = std::max(farthest, offAxis(first));
    }
    EXPECT_LE(farthest, 0.5f + 1e-5f);
    // Sorting puts the nearest and farthest strand at the ends, and their difference measures the
    // spread.
    std::sort(offsets.begin(), offsets.end());
    EXPECT_GT(offsets.back() - offsets.front(), 0.1f) << "strands spread over the lock";
    // A second run on the same input must give identical content, so offsets may not depend on
    // state left by the first run.
    EXPECT_EQ(axis.clump(strands, settings)->contentHash(), out->contentHash());
}

TEST(ClumpPull, FlattensALockIntoARibbonAcrossTheFlattenDirection) {
    StraightAxis axis;
    std::vector<Vec3f> roots;
    for (int i = 0; i < 12; ++i)
        roots.push_back({0.2f * std::cos(0.5f * i), 0.2f * std::sin(0.5f * i), 0.0f});
    const auto strands = StraightAxis::strandsAt(roots, 9);
    Settings settings = fullPull;
    // At flatness 1 the y offset vanishes and x alone carries the spread, up to the lock radius of
    // 1.
    settings.insert(settings.end(), {{"lockRadius", 1.0},
                                     {"flatness", 1.0},
                                     {"flatten", std::string("direction")},
                                     {"flattenDirection", Vec3f{1.0f, 0.0f, 0.0f}}});
    const auto out = axis.clump(strands, settings);
    float widest = 0.0f;
    for (uint64_t i = 0; i < out->strandCount(); ++i)
        for (int k = 1; k < 9; ++k) {
            const Vec3f& p = out->strandPoints(i)[k];
            EXPECT_NEAR(p.y, 0.0f, 1e-5f) << "strand " << i << " point " << k;
            EXPECT_LE(std::fabs(p.x), 1.0f + 1e-5f);
            widest = std::max(widest, std::fabs(p.x));
        }
    // The roots reach only 0.2 from the axis, so a wider ribbon shows that the lock radius sets
    // its width.
    EXPECT_GT(widest, 0.2f);
}

TEST(ClumpPull, ANegativeStrengthPushesOutOnlyStrandsWithinTheRepelRadius) {
    // The roots stand 0.3, 0.6 and 1.5 from the axis. A repel radius of 1 takes in the first two,
    // and a radius of 0 takes in none, so the negative strength then changes nothing.
    const auto strands =
        StraightAxis::strandsAt({{0.3f, 0.0f, 0.0f}, {0.0f, -0.6f, 0.0f}, {1.5f, 0.0f, 0.0f}}, 9);
    struct Case {
        double repelRadius;
        std::vector<bool> moves;
    };
    const Case cases[] = {{0.0, {false, false, false}}, {1.0, {true, true, false}}};
    for (const Case& c : cases) {
        StraightAxis axis;
        const auto out = axis.clump(
            strands, {{"strength", -1.0}, {"profile", Ramp(1.0f)}, {"repelRadius", c.repelRadius}});
        for (uint64_t i = 0; i < strands->strandCount(); ++i) {
            const Vec3f* before = strands->strandPoints(i);
            const Vec3f* after = out->strandPoints(i);
            // Strands out of range must keep their points, not merely stay close to them.
            EXPECT_EQ(optest::samePoints(*out, *strands, i), !c.moves[i])
                << "repel " << c.repelRadius << " strand " << i;
            if (!c.moves[i])
                continue;
            EXPECT_GT(offAxis(after[8]), offAxis(before[8]) + 0.05f) << "pushed outward";
            EXPECT_EQ(after[0], before[0]);
            // Pushing out must bend the strand about its fixed root without stretching it: each
            // segment keeps its length of 0.25.
            for (int k = 1; k < 9; ++k)
                EXPECT_NEAR(length(after[k] - after[k - 1]), 0.25f, 1e-5f)
                    << "strand " << i << " segment " << k;
        }
    }
}

} // namespace
} // namespace velloran
