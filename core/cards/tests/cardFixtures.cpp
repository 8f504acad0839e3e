/*
 * Builds small strand sets, a flat scalp, feathers and cards from simple formulas, and compares
 * vectors and cards for the tests. Feathers and tufts are added through StrandBuilder, which
 * stores points at once but keeps channel values aside until build writes them. Shapes are exact
 * and regular, so tests can state expected results as plain numbers. The card comparison works on
 * bits, which suits checks that two runs gave the same result.
 */
#include "cardFixtures.h"

#include <cmath>
#include <cstring>

namespace velloran {

::testing::AssertionResult vec3Near(const Vec3f& actual, const Vec3f& expected, float tolerance) {
    const Vec3f d = actual - expected;
    // Each axis is tested on its own, not the distance. A NaN fails because its comparison is
    // false, and a tolerance of 0 asks for equal values.
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual << " is not within " << tolerance << " of " << expected;
}

namespace fixtures {

// A square with sides of 2 * half at y = height. Both triangles share the diagonal 0-2 and are
// wound so that their normals point to +y.
std::shared_ptr<const ScalpMesh> planeScalp(float half, float height) {
    std::vector<Vec3f> points{
        {-half, height, -half}, {-half, height, half}, {half, height, half}, {half, height, -half}};
    return std::make_shared<ScalpMesh>(std::move(points),
                                       std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
}

void addStraightStrand(StrandSet& set, const Vec3f& root, const Vec3f& tip, float width) {
    std::vector<Vec3f> points;
    // Eight points; dividing by 7 puts the last one exactly on the tip.
    for (int j = 0; j < 8; ++j)
        points.push_back(root + (tip - root) * (static_cast<float>(j) / 7.0f));
    // The count before adding equals the new strand's index, so ids and indices agree.
    set.addStrand(set.strandCount(), points, std::vector<float>(points.size(), width),
                  StrandRoot{0, 0.25f, 0.25f});
}

StrandSet flatClump() {
    StrandSet set;
    for (int i = 0; i < 20; ++i) {
        // Twenty strands about 0.0053 apart, a little more than their width of 0.004, all lying in
        // the plane y = 0.012 and running along +z.
        const float x = -0.05f + 0.1f * static_cast<float>(i) / 19.0f;
        addStraightStrand(set, {x, 0.012f, 0.0f}, {x, 0.012f, 1.0f}, 0.004f);
    }
    return set;
}

StrandSet roundTuft() {
    StrandSet set;
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < 12; ++i) {
            // The inner ring is turned by half a step, 15 degrees, so its strands stand between
            // those of the outer ring. Indices 0 to 11 are the outer ring.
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

std::vector<Vec3f> line(const Vec3f& a, const Vec3f& b, int count) {
    std::vector<Vec3f> points;
    // The first point is a and the last is b. count must be at least 2, because with 1 the
    // fraction would be 0 / 0.
    for (int j = 0; j < count; ++j)
        points.push_back(a + (b - a) * (static_cast<float>(j) / static_cast<float>(count - 1)));
    return points;
}

// Sets what strands without a value of their own get in this channel. A second call for the same
// channel replaces the first.
StrandBuilder& StrandBuilder::fill(const std::string& channel, float value) {
    fills_[channel] = value;
    return *this;
}

uint64_t StrandBuilder::add(const std::vector<Vec3f>& points, Values values, const StrandRoot& root,
                            float width) {
    const uint64_t index =
        set_.addStrand(set_.strandCount(), points, std::vector<float>(points.size(), width), root);
    // Values wait in values_ by channel and strand index. The channels are only created in build,
    // when the number of strands is known.
    for (const auto& [name, value] : values)
        values_[name][index] = value;
    return index;
}

StrandSet StrandBuilder::build() const {
    // Works on a copy, so the builder can take more strands and be built again.
    StrandSet set = set_;
    std::map<std::string, float> channels = fills_;
    // A channel that has values but no fill gets 0. try_emplace leaves an existing fill alone, so
    // the order of fill and add calls does not matter.
    for (const auto& entry : values_)
        channels.try_emplace(entry.first, 0.0f);
    for (const auto& [name, fillValue] : channels) {
        // Filled for all strands first; the single values then overwrite their own entries.
        std::vector<float>& channel = set.addStrandChannel(name, fillValue);
        // A channel may have a fill and no values, so the lookup can come back empty.
        const auto it = values_.find(name);
        if (it != values_.end())
            for (const auto& [strand, value] : it->second)
                channel[strand] = value;
    }
    return set;
}

uint64_t addTuft(StrandBuilder& builder, const Vec3f& centre, int count, float spread, float height,
                 StrandBuilder::Values values) {
    // Taken before anything is added: the tuft is the range from first to first + count - 1.
    const uint64_t first = builder.count();
    for (int i = 0; i < count; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        const Vec3f root = centre + Vec3f{spread * std::cos(a), 0.0f, spread * std::sin(a)};
        builder.add(line(root, root + Vec3f{0.0f, height, 0.0f}), values);
    }
    return first;
}

uint64_t addVanedFeather(StrandBuilder& builder, const Vec3f& base, float id, float positive,
                         float negative, float length, float rise, const StrandRoot& root) {
    // The shaft goes in first, so the barbs follow at shaft + 1 to shaft + 8. It gets no "side"
    // value and reads as the channel's fill, or 0 if there is none.
    const uint64_t shaft = builder.add(line(base, base + Vec3f{0.0f, length, 0.0f}, 9),
                                       {{"featherId", id}, {"isShaft", 1.0f}}, root);
    for (int i = 0; i < 4; ++i) {
        // Four pairs of barbs at 0.2, 0.4, 0.6 and 0.8 of the shaft, leaving both ends bare.
        const Vec3f at = base + Vec3f{0.0f, length * (0.2f + 0.2f * static_cast<float>(i)), 0.0f};
        // positive and negative are vane widths as fractions of the length. rise is the slope in z
        // over x; both vanes lift to the same side, so a rise other than 0 gives a V-shaped
        // section.
        builder.add(line(at, at + Vec3f{positive * length, 0.0f, rise * positive * length}),
                    {{"featherId", id}, {"side", 1.0f}}, root);
        builder.add(line(at, at + Vec3f{-negative * length, 0.0f, rise * negative * length}),
                    {{"featherId", id}, {"side", -1.0f}}, root);
    }
    return shaft;
}

uint64_t addDownFeather(StrandBuilder& builder, const Vec3f& base, float id, float length,
                        float radius, const StrandRoot& root) {
    const uint64_t shaft = builder.add(line(base, base + Vec3f{0.0f, length, 0.0f}, 9),
                                       {{"featherId", id}, {"isShaft", 1.0f}}, root);
    // The six barbs start from one point halfway up and spread round the shaft in steps of 60
    // degrees, leaning slightly up. They have no "side" value, which sets them apart from a vaned
    // feather.
    const Vec3f at = base + Vec3f{0.0f, 0.5f * length, 0.0f};
    for (int i = 0; i < 6; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 6.0f;
        builder.add(line(at, at + Vec3f{std::cos(a), 0.1f, std::sin(a)} * (radius * length)),
                    {{"featherId", id}}, root);
    }
    return shaft;
}

// Rows run evenly from y = 0 to 1, facing +z with their sides along +x. rows must be at least 2,
// as the last row's index is the divisor. Everything not set here keeps the Card defaults.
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
    // The spine repeats the rows one to one, so both describe the same shape.
    card.spinePoints = card.rowPoints;
    card.spineSides = card.rowSides;
    card.spineNormals = card.rowNormals;
    card.spineWidths = card.rowWidths;
    return card;
}

} // namespace fixtures

namespace {

// Stricter than ==: 0 and -0 differ, while NaNs with the same bits match. T must have no padding,
// whose bytes could differ between equal values.
template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    // Sizes come first so that memcmp stays within both buffers. Empty vectors skip it, as their
    // data() may be null.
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
// The macro puts the field's name into the failure message. A field added to Card has to be listed
// here as well, or differences in it go unnoticed.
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
    // Whole numbers and flags have no such special values, so == is enough from here on.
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
    // Leaves this function on a mismatch, since the loop would index past the shorter list. The
    // calling test carries on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameCard(a[i], b[i]);
    }
}

} // namespace velloran
