#pragma once

#include "mesh/ScalpMesh.h"
#include "strands/CardMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace velloran {

inline std::ostream& operator<<(std::ostream& os, const Vec3f& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

// Component-wise closeness that prints both vectors on failure.
::testing::AssertionResult vec3Near(const Vec3f& actual, const Vec3f& expected, float tolerance);

namespace fixtures {

// The square |x|, |z| <= half in the plane y = height, facing +y, as two triangles.
std::shared_ptr<const ScalpMesh> planeScalp(float half = 2.0f, float height = 0.0f);

// 20 straight strands of 8 points lying along +z at y = 0.012 over the plane, their roots spread
// over x in [-0.05, 0.05]; widths 0.004.
StrandSet flatClump();

// 24 straight strands of 8 points standing along +y from y = 0 to 1, their roots on two rings
// (radius 0.03 and 0.015) about the y axis; widths 0.004.
StrandSet roundTuft();

// One straight strand from the origin to (0, 1, 0) of 8 points, width 0.004.
StrandSet oneStrand();

// A straight strand of 8 points from `root` to `tip`, appended with widths `width`.
void addStraightStrand(StrandSet& set, const Vec3f& root, const Vec3f& tip, float width);

// Indices 0 .. strandCount - 1.
std::vector<uint64_t> allStrands(const StrandSet& strands);

// A card of `rows` rows along +y from the origin, sides +x, normals +z, widths `width`; spine
// lists equal to the rows.
CardMesh::Card straightCard(int rows, float width);

} // namespace fixtures

// Every field of the two cards is bitwise the same (NaN equals NaN).
void expectSameCard(const CardMesh::Card& a, const CardMesh::Card& b);
void expectSameCards(const std::vector<CardMesh::Card>& a, const std::vector<CardMesh::Card>& b);

} // namespace velloran
