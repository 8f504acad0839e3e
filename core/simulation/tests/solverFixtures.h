#pragma once

#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "simulation/Quat.h"
#include "simulation/SimCache.h"
#include "strands/Vec3f.h"

#include <memory>
#include <vector>

namespace velloran::simtest {

// The unit square in the xz plane, normal +y, as two triangles: (0,0,0) (0,0,1) (1,0,0) and
// (1,0,0) (0,0,1) (1,0,1).
std::shared_ptr<const ScalpMesh> flatScalp();

// Guides with ids 10, 11, ... through these points, roots without triangle.
std::shared_ptr<GuideSet> guidesThrough(const std::vector<std::vector<Vec3f>>& points);

// `count` points from `root` straight up y, `spacing` apart.
std::vector<Vec3f> straightUp(const Vec3f& root, std::size_t count, float spacing);

// A guide of `count` points from `root` bending in a gentle arc in the xy plane.
std::vector<Vec3f> arc(const Vec3f& root, std::size_t count, float spacing, float bendPerSegment);

// 700 arcs of 2 to 10 points with hashed roots along x, lengths and bends: many guides close
// together, for thread-count comparisons.
std::shared_ptr<GuideSet> manyGuides();

SimInputs inputsOf(std::shared_ptr<const GuideSet> guides,
                   std::shared_ptr<const ScalpMesh> scalp = nullptr);

// Bit-for-bit equality of float data.
bool sameBits(const void* a, const void* b, std::size_t bytes);
// The same sizes and bit-for-bit the same elements.
template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() &&
           (a.empty() || sameBits(a.data(), b.data(), a.size() * sizeof(T)));
}

// EXPECT_NEAR on each component.
void expectNear(const Vec3f& actual, const Vec3f& expected, float tolerance);
void expectNear(const Quat& actual, const Quat& expected, float tolerance);

} // namespace velloran::simtest

#include "simulation/GuideSolver.h"
#include "simulation/SimSettings.h"
#include "simulation/StepConstants.h"
#include "simulation/predictGuide.h"

namespace velloran::simtest {

// A solver started on the guides at 24 fps whose current rest is its start rest (a still
// head), every guide predicted over one whole step (the frame's end) into its own scratch.
struct PredictedGuides {
    GuideSolver solver;
    StepConstants step;
    std::vector<GuideScratch> scratch;
    std::vector<bool> solved;
};

PredictedGuides predictAll(const SimSettings& settings, std::shared_ptr<const GuideSet> guides,
                           std::shared_ptr<const ScalpMesh> scalp = nullptr);

} // namespace velloran::simtest
