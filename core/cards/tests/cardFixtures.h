#pragma once

#include "mesh/ScalpMesh.h"
#include "strands/CardMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace velloran {

inline std::ostream& operator<<(std::ostream& os, const Vec3f& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

// Component-wise closeness that prints both vectors on failure.
::testing::AssertionResult vec3Near(const Vec3f& actual, const Vec3f& expected, float tolerance);

namespace fixtures {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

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

// `count` points evenly from a to b.
std::vector<Vec3f> line(const Vec3f& a, const Vec3f& b, int count = 8);

// Builds a strand set with per-strand channels: a channel exists once a strand names it or it is
// given a fill value; strands that do not name it hold its fill (0 unless set).
class StrandBuilder {
public:
    using Values = std::initializer_list<std::pair<const char*, float>>;

    StrandBuilder& fill(const std::string& channel, float value);
    // Appends a strand with widths `width`; returns its index.
    uint64_t add(const std::vector<Vec3f>& points, Values values = {},
                 const StrandRoot& root = {0, 0.25f, 0.25f}, float width = 0.004f);
    uint64_t count() const { return set_.strandCount(); }
    StrandSet build() const;

private:
    StrandSet set_;
    std::map<std::string, float> fills_;
    std::map<std::string, std::map<uint64_t, float>> values_;
};

// `count` strands standing along +y for `height` from roots on a circle of radius `spread`
// around `centre`, each with `values`; returns the index of the first.
uint64_t addTuft(StrandBuilder& builder, const Vec3f& centre, int count, float spread, float height,
                 StrandBuilder::Values values = {});

// A vaned feather growing along +y from `base`: a shaft strand of length `length` (9 points,
// "isShaft" 1) and four barbs per vane from its points at 0.2 .. 0.8 of its length, running
// along +x on the positive vane ("side" 1) for `positive` x length and along -x ("side" -1) for
// `negative` x length, rising along +z by `rise` per unit out. Every strand has "featherId" id
// and the root `root`. Returns the shaft's index.
uint64_t addVanedFeather(StrandBuilder& builder, const Vec3f& base, float id, float positive,
                         float negative, float length = 1.0f, float rise = 0.0f,
                         const StrandRoot& root = {0, 0.25f, 0.25f});

// A down feather: a shaft along +y from `base` of length `length` and six barbs all around it
// ("side" 0) from its middle, reaching `radius` x length out. Returns the shaft's index.
uint64_t addDownFeather(StrandBuilder& builder, const Vec3f& base, float id, float length = 1.0f,
                        float radius = 0.3f, const StrandRoot& root = {0, 0.25f, 0.25f});

// A card of `rows` rows along +y from the origin, sides +x, normals +z, widths `width`; spine
// lists equal to the rows.
CardMesh::Card straightCard(int rows, float width);

} // namespace fixtures

// Every field of the two cards is bitwise the same (NaN equals NaN).
void expectSameCard(const CardMesh::Card& a, const CardMesh::Card& b);
void expectSameCards(const std::vector<CardMesh::Card>& a, const std::vector<CardMesh::Card>& b);

} // namespace velloran
