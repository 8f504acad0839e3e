/*
 * Builds a unit-square scalp and strands rooted on it for the deformer tests, and measures segment
 * lengths. The strands follow from fixed formulas, so repeated calls give equal sets. Root
 * coordinates and first points are computed together and must agree, or a strand would start away
 * from the place its root names.
 */
#include "deformFixtures.h"

#include "mesh/ScalpMesh.h"

#include <cmath>

namespace velloran::optest {

std::shared_ptr<const ScalpMesh> uvSquare(bool withUvs) {
    std::vector<Vec3f> points = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    auto mesh =
        std::make_shared<ScalpMesh>(points, std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    mesh->setRestPoints(points);
    // One UV per triangle corner, in the order of the indices above: vertices 0, 2, 1 and then 0,
    // 3, 2. Changing that order means reordering these too.
    if (withUvs)
        mesh->setCornerUvs({{0, 0}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}});
    return mesh;
}

namespace {

void addFixtureStrands(StrandSet& set, uint64_t copy) {
    // The short counts are edge cases: one point has no segment, and two points have no inner
    // point.
    const uint64_t counts[] = {1, 2, 5, 9};
    for (uint64_t k = 0; k < 4; ++k) {
        const StrandRoot root{static_cast<int32_t>(k % 2), 0.2f + 0.1f * static_cast<float>(k),
                              0.3f};
        // The root's place on the square: triangle 0 is (0,0,0), (1,0,1), (1,0,0).
        const Vec3f corner1 = k % 2 == 0 ? Vec3f{1, 0, 1} : Vec3f{0, 0, 1};
        const Vec3f corner2 = k % 2 == 0 ? Vec3f{1, 0, 0} : Vec3f{1, 0, 1};
        // Corner 0 is the origin in both triangles, so its weight 1 - u - v adds nothing. For k =
        // 0 this gives (0.5, 0, 0.2).
        Vec3f p = corner1 * root.u + corner2 * root.v;
        std::vector<Vec3f> points;
        for (uint64_t j = 0; j < counts[k]; ++j) {
            points.push_back(p);
            // The angle grows with the point, which bends the strand, and with k and copy, so
            // copies share roots but not shapes.
            const float a = 0.3f * static_cast<float>(j + k + copy);
            p += Vec3f{0.05f + 0.02f * std::sin(a), 0.1f, 0.03f * std::cos(a)};
        }
        std::vector<float> widths(points.size(), 0.01f);
        // Ids stay unique across copies: the first strand of copy 1 gets 11 * 5 = 55.
        set.addStrand(11 * (4 * copy + k + 1), points, widths, root);
    }
}

} // namespace

std::shared_ptr<StrandSet> deformFixture() { return manyFixtureStrands(1); }

std::shared_ptr<StrandSet> manyFixtureStrands(uint64_t copies) {
    auto set = std::make_shared<StrandSet>();
    for (uint64_t copy = 0; copy < copies; ++copy)
        addFixtureStrands(*set, copy);
    // Added after the strands, so the channel already has one value for each of them to fill in.
    std::vector<float>& tone = set->addStrandChannel("tone", 0.0f);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.1f * static_cast<float>(i % 7);
    return set;
}

std::shared_ptr<StrandSet> straightStrand(Vec3f from, Vec3f direction, uint64_t n, float step,
                                          int32_t face, float u, float v) {
    auto set = std::make_shared<StrandSet>();
    std::vector<Vec3f> points;
    for (uint64_t j = 0; j < n; ++j)
        points.push_back(from + direction * (step * static_cast<float>(j)));
    set->addStrand(1, points, {}, {face, u, v});
    return set;
}

std::vector<float> segmentLengths(const StrandSet& strands, uint64_t i) {
    std::vector<float> lengths;
    const Vec3f* p = strands.strandPoints(i);
    // Starts at the second point, so a strand of one point gives an empty list.
    for (uint64_t k = 1; k < strands.strandPointCount(i); ++k)
        lengths.push_back(length(p[k] - p[k - 1]));
    return lengths;
}

} // namespace velloran::optest
