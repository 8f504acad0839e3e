#include "cardFixtures.h"

#include <cmath>
#include <cstring>

namespace velloran {

::testing::AssertionResult vec3Near(const Vec3f& actual, const Vec3f& expected, float tolerance) {
    const Vec3f d = actual - expected;
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual << " is not within " << tolerance << " of " << expected;
}

namespace fixtures {

std::shared_ptr<const ScalpMesh> planeScalp(float half, float height) {
    std::vector<Vec3f> points{
        {-half, height, -half}, {-half, height, half}, {half, height, half}, {half, height, -half}};
    return std::make_shared<ScalpMesh>(std::move(points),
                                       std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
}

void addStraightStrand(StrandSet& set, const Vec3f& root, const Vec3f& tip, float width) {
    std::vector<Vec3f> points;
    for (int j = 0; j < 8; ++j)
        points.push_back(root + (tip - root) * (static_cast<float>(j) / 7.0f));
    set.addStrand(set.strandCount(), points, std::vector<float>(points.size(), width),
                  StrandRoot{0, 0.25f, 0.25f});
}

StrandSet flatClump() {
    StrandSet set;
    for (int i = 0; i < 20; ++i) {
        const float x = -0.05f + 0.1f * static_cast<float>(i) / 19.0f;
        addStraightStrand(set, {x, 0.012f, 0.0f}, {x, 0.012f, 1.0f}, 0.004f);
    }
    return set;
}

StrandSet roundTuft() {
    StrandSet set;
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < 12; ++i) {
            const float a = 6.2831853f * (static_cast<float>(i) + 0.5f * ring) / 12.0f;
            const float r = ring == 0 ? 0.03f : 0.015f;
            const Vec3f root{r * std::cos(a), 0.0f, r * std::sin(a)};
            addStraightStrand(set, root, root + Vec3f{0.0f, 1.0f, 0.0f}, 0.004f);
        }
    return set;
}

StrandSet oneStrand() {
    StrandSet set;
    addStraightStrand(set, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.004f);
    return set;
}

std::vector<uint64_t> allStrands(const StrandSet& strands) {
    std::vector<uint64_t> all(strands.strandCount());
    for (uint64_t i = 0; i < all.size(); ++i)
        all[i] = i;
    return all;
}

CardMesh::Card straightCard(int rows, float width) {
    CardMesh::Card card;
    card.rows = rows;
    for (int r = 0; r < rows; ++r) {
        card.rowPoints.push_back(
            {0.0f, static_cast<float>(r) / static_cast<float>(rows - 1), 0.0f});
        card.rowSides.push_back({1.0f, 0.0f, 0.0f});
        card.rowNormals.push_back({0.0f, 0.0f, 1.0f});
        card.rowWidths.push_back(width);
    }
    card.spinePoints = card.rowPoints;
    card.spineSides = card.rowSides;
    card.spineNormals = card.rowNormals;
    card.spineWidths = card.rowWidths;
    return card;
}

} // namespace fixtures

namespace {

template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

template <class T, std::size_t N>
bool sameBits(const std::array<T, N>& a, const std::array<T, N>& b) {
    return std::memcmp(a.data(), b.data(), N * sizeof(T)) == 0;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

void expectSameCard(const CardMesh::Card& a, const CardMesh::Card& b) {
#define VELLORAN_EXPECT_SAME(field) EXPECT_TRUE(sameBits(a.field, b.field)) << #field
    VELLORAN_EXPECT_SAME(rowPoints);
    VELLORAN_EXPECT_SAME(rowSides);
    VELLORAN_EXPECT_SAME(rowNormals);
    VELLORAN_EXPECT_SAME(rowVolumeNormals);
    VELLORAN_EXPECT_SAME(spinePoints);
    VELLORAN_EXPECT_SAME(spineSides);
    VELLORAN_EXPECT_SAME(spineNormals);
    VELLORAN_EXPECT_SAME(spineVolumeNormals);
    VELLORAN_EXPECT_SAME(spineWidths);
    VELLORAN_EXPECT_SAME(widthOverride);
    VELLORAN_EXPECT_SAME(rowWidths);
    VELLORAN_EXPECT_SAME(strandIndices);
    VELLORAN_EXPECT_SAME(rowFoldSlopesPositive);
    VELLORAN_EXPECT_SAME(rowFoldSlopesNegative);
    VELLORAN_EXPECT_SAME(spineFoldSlopesPositive);
    VELLORAN_EXPECT_SAME(spineFoldSlopesNegative);
    VELLORAN_EXPECT_SAME(curvature);
    VELLORAN_EXPECT_SAME(foldOffset);
    VELLORAN_EXPECT_SAME(rootPoints);
    VELLORAN_EXPECT_SAME(colorSamples);
    VELLORAN_EXPECT_SAME(ownerColorSamples);
    VELLORAN_EXPECT_SAME(edgeIridescence);
    VELLORAN_EXPECT_SAME(cell);
#undef VELLORAN_EXPECT_SAME
    EXPECT_EQ(a.firstVertex, b.firstVertex);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.group, b.group);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.flyaway, b.flyaway);
    EXPECT_EQ(a.braid, b.braid);
    EXPECT_EQ(a.featherIndex, b.featherIndex);
    EXPECT_EQ(a.folded, b.folded);
    EXPECT_EQ(a.widthSegments, b.widthSegments);
    EXPECT_EQ(a.textureOwner, b.textureOwner);
    EXPECT_EQ(a.mirrored, b.mirrored);
    EXPECT_EQ(a.nodeIndex, b.nodeIndex);
    EXPECT_EQ(a.strands, b.strands);
}

void expectSameCards(const std::vector<CardMesh::Card>& a, const std::vector<CardMesh::Card>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameCard(a[i], b[i]);
    }
}

} // namespace velloran
