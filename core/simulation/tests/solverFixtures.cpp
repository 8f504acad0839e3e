/*
 * Supplies the shapes, inputs and comparisons that the solver tests share, together with
 * predictAll, which brings a solver to the state just before the rods are solved. Shapes are plain
 * lists of points; guidesThrough turns them into a guide set, and inputsOf or predictAll hands
 * that set to a solver. The generated guides depend on fixed hashes only, so a test sees the same
 * data on each run.
 */
#include "simulation/tests/solverFixtures.h"

#include "strands/hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace velloran::simtest {

std::shared_ptr<const ScalpMesh> flatScalp() {
    // The corner order fixes the side the normals point to: (0,0,1) x (1,0,0) = (0,1,0). Swapping
    // two corners of a triangle would turn its normal down.
    return std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {2, 1, 3}});
}

std::shared_ptr<GuideSet> guidesThrough(const std::vector<std::vector<Vec3f>>& points) {
    auto guides = std::make_shared<GuideSet>();
    for (std::size_t j = 0; j < points.size(); ++j)
        guides->addGuide(10 + j, points[j]);
    return guides;
}

std::vector<Vec3f> straightUp(const Vec3f& root, std::size_t count, float spacing) {
    std::vector<Vec3f> points;
    for (std::size_t k = 0; k < count; ++k)
        points.push_back(root + Vec3f{0.0f, spacing * static_cast<float>(k), 0.0f});
    return points;
}

std::vector<Vec3f> arc(const Vec3f& root, std::size_t count, float spacing, float bendPerSegment) {
    std::vector<Vec3f> points{root};
    float angle = 0.0f;
    for (std::size_t k = 1; k < count; ++k) {
        // The angle grows before the point is placed, so even the first segment leans: a bend of
        // 0.1 puts the segments at 0.1, 0.2 and 0.3 rad from y.
        angle += bendPerSegment;
        points.push_back(points.back() +
                         Vec3f{std::sin(angle) * spacing, std::cos(angle) * spacing, 0.0f});
    }
    return points;
}

std::shared_ptr<GuideSet> manyGuides() {
    std::vector<std::vector<Vec3f>> points;
    for (uint64_t j = 0; j < 700; ++j) {
        const float x = unitFloat(hashCombine(uint64_t{5}, j));
        // One hashed number drives root, spacing and bend together, while 2 + j % 9 cycles through
        // the point counts 2 to 10.
        points.push_back(arc({x, 0, 0}, 2 + j % 9, 0.3f + x, 0.1f * x));
    }
    return guidesThrough(points);
}

SimInputs inputsOf(std::shared_ptr<const GuideSet> guides, std::shared_ptr<const ScalpMesh> scalp) {
    SimInputs inputs;
    inputs.guides = std::move(guides);
    inputs.scalp = std::move(scalp);
    return inputs;
}

bool sameBits(const void* a, const void* b, std::size_t bytes) {
    // The size is tested first because an empty vector may hand over a null pointer, which memcmp
    // must not get. Comparing bits tells 0 from -0 and accepts equal NaNs.
    return bytes == 0 || std::memcmp(a, b, bytes) == 0;
}

void expectNear(const Vec3f& actual, const Vec3f& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectNear(const Quat& actual, const Quat& expected, float tolerance) {
    EXPECT_NEAR(actual.w, expected.w, tolerance);
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace velloran::simtest

#include "simulation/detail/GuideSolverImpl.h"

namespace velloran::simtest {

PredictedGuides predictAll(const SimSettings& settings, std::shared_ptr<const GuideSet> guides,
                           std::shared_ptr<const ScalpMesh> scalp) {
    PredictedGuides p;
    p.solver.start(settings, 24.0, 1, inputsOf(guides, scalp));
    GuideSolver::Impl& s = p.solver.impl();
    // Has to come before the predictions: with both rests equal the root does not move during the
    // step.
    s.currentRest = s.previousRest;
    // Needs the solver started, since the longest guide is measured there. The last two arguments
    // leave out wetness and a water surface.
    p.step = makeStepConstants(settings, 24.0, s.maxGuideLength, false, nullptr);
    const std::size_t count = s.guideIds.size();
    // Sized before the loop so that each guide has its own scratch, at the same index as its entry
    // in solved.
    p.scratch.resize(count);
    for (std::size_t j = 0; j < count; ++j)
        p.solved.push_back(predictGuide(s, p.step, p.scratch[j], j, 0.0f, 1.0f, 1.0 / 24.0, true));
    return p;
}

} // namespace velloran::simtest
