/*
 * Checks how strands turn into tube or ribbon meshes, from reading the settings to comparing mesh
 * sources. A caller sizes its buffer with strandMeshVertexCount and buildStrandMeshGeometry then
 * fills it, so both must skip the same strands. A tube has one ring of vertices per point plus a
 * tip vertex, a ribbon two edge vertices per point. The remaining tests cover the choice of
 * strands under a cap and when two source lists count as the same. Short straight strands keep the
 * expected numbers easy to work out by hand.
 */
#include "graph/StrandMesh.h"

#include "carryFixtures.h"
#include "graph/ParamSet.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {
namespace {

using carrytest::gridScalp;

// Ids count up from 10. Strands beyond the end of roots get a default StrandRoot.
std::shared_ptr<StrandSet> strandsOf(const std::vector<std::vector<Vec3f>>& shapes,
                                     const std::vector<StrandRoot>& roots = {}) {
    auto strands = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < shapes.size(); ++i)
        strands->addStrand(10 + i, shapes[i], {}, i < roots.size() ? roots[i] : StrandRoot{});
    return strands;
}

std::vector<Vec3f> line(const Vec3f& from, const Vec3f& step, int points) {
    std::vector<Vec3f> out;
    for (int k = 0; k < points; ++k)
        out.push_back(from + step * static_cast<float>(k));
    return out;
}

TEST(StrandMesh, SettingsFromTheNodesParameters) {
    const StrandMeshSettings defaults = readStrandMeshSettings(ParamSet{});
    EXPECT_EQ(defaults.style, 0);
    EXPECT_EQ(defaults.sides, 4);
    EXPECT_EQ(defaults.widthScale, 1.0f);
    EXPECT_FALSE(defaults.strandUVs);
    EXPECT_EQ(defaults.density, 1.0f);
    EXPECT_EQ(defaults.maxStrands, 0);
    // Each case sets one parameter on a fresh set, so the other columns show defaults. The sides
    // column is what strandMeshSides returns: always 2 for a ribbon, at least 3 for a tube. Style
    // names are case-sensitive, so "Ribbon" stays a tube. Density is clamped to 0..1 (2.5 becomes
    // 1) and a negative maxStrands becomes 0.
    const struct {
        const char* name;
        ParamValue value;
        int style, sides;
        float density;
        int64_t maxStrands;
    } cases[] = {
        {"style", std::string("ribbon"), 1, 2, 1.0f, 0},
        {"style", std::string("Ribbon"), 0, 4, 1.0f, 0},
        {"sides", 0LL, 0, 3, 1.0f, 0},
        {"sides", 2LL, 0, 3, 1.0f, 0},
        {"sides", 3LL, 0, 3, 1.0f, 0},
        {"sides", 8LL, 0, 8, 1.0f, 0},
        {"density", 2.5, 0, 4, 1.0f, 0},
        {"density", -1.0, 0, 4, 0.0f, 0},
        {"maxStrands", -5LL, 0, 4, 1.0f, 0},
        {"maxStrands", 7LL, 0, 4, 1.0f, 7},
    };
    for (const auto& c : cases) {
        ParamSet params;
        params.set(c.name, c.value);
        const StrandMeshSettings s = readStrandMeshSettings(params);
        EXPECT_EQ(s.style, c.style) << c.name;
        EXPECT_EQ(strandMeshSides(s), c.sides) << c.name;
        EXPECT_EQ(s.density, c.density) << c.name;
        EXPECT_EQ(s.maxStrands, c.maxStrands) << c.name;
    }
}

TEST(StrandMesh, VertexCountsSkipShortStrands) {
    const auto strands = strandsOf({line({}, {0, 0, 1}, 5), {{1, 1, 1}}, line({}, {1, 0, 0}, 5)});
    StrandMeshSettings tube;
    tube.sides = 6;
    StrandMeshSettings ribbon;
    ribbon.style = 1;
    // A tube strand of 5 points takes 5 * 6 + 1 = 31 vertices, a ribbon strand 5 * 2 = 10, and
    // there are two of them. The single-point strand adds nothing.
    EXPECT_EQ(strandMeshVertexCount(*strands, tube), 62u);
    EXPECT_EQ(strandMeshVertexCount(*strands, ribbon), 20u);
    EXPECT_EQ(strandMeshVertexCount(StrandSet{}, tube), 0u);
}

TEST(StrandMesh, TubeRingsSurroundTheirPointsAndEndAtTheTip) {
    // Points past the widths array take width 1.
    auto strands = strandsOf({{{0, 0, 0}}, line({1, 2, 0}, {0, 0.5f, 0.5f}, 4)});
    // Widths are indexed by point across the whole set. The first entry belongs to the one-point
    // strand, so the long strand finds 0.4 for its first two points and nothing for its last two.
    strands->widths.mutate(strands->arrayMutex) = {0.4f, 0.4f, 0.4f};
    StrandMeshSettings settings;
    settings.sides = 5;
    settings.widthScale = 2.0f;
    std::vector<Vec3f> out(strandMeshVertexCount(*strands, settings));
    // 4 rings of 5 vertices plus the tip.
    ASSERT_EQ(out.size(), 21u);
    buildStrandMeshGeometry(*strands, nullptr, settings, out.data());
    const Vec3f* p = strands->strandPoints(1);
    const Vec3f tangent = normalized(Vec3f{0, 0.5f, 0.5f});
    // The scale of 2 cancels the halving, so each half width equals the point's width: 0.4 * 2 / 2
    // = 0.4.
    const float halfWidths[] = {0.4f, 0.4f, 1.0f, 1.0f}; // widths 0.4 (two points), then 1
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 5; ++s) {
            // Vertex s of ring k sits at k * 5 + s. The distance checks the radius, and the zero
            // dot product checks that the ring is perpendicular to the strand.
            const Vec3f d = out[static_cast<std::size_t>(k * 5 + s)] - p[k];
            EXPECT_NEAR(length(d), halfWidths[k], 1e-5f) << k << " " << s;
            EXPECT_NEAR(dot(d, tangent), 0.0f, 1e-5f) << k << " " << s;
        }
    EXPECT_EQ(out[20], p[3]);
    // Side 0 and side 1 are a fifth of a turn apart.
    const Vec3f a = out[0] - p[0], b = out[1] - p[0];
    EXPECT_NEAR(dot(a, b) / (length(a) * length(b)), std::cos(6.2831853f / 5.0f), 1e-5f);
}

TEST(StrandMesh, RibbonsLieAlongTheScalpWhenItCanServe) {
    const auto scalp = gridScalp(2);
    const Vec3f diagonal = normalized(Vec3f{1, 1, 0});
    const std::vector<StrandRoot> roots{{0, 0.2f, 0.2f}, {0, 0.2f, 0.2f}};
    // The second strand's first two points coincide.
    std::vector<Vec3f> repeated = line({0.5f, 0.3f, 0}, diagonal, 3);
    // The zero-length first segment has no direction of its own, which would turn into NaN if it
    // were normalized unguarded.
    repeated.insert(repeated.begin(), repeated.front());
    const auto strands = strandsOf({line({0.5f, 0.3f, 0}, diagonal, 3), repeated}, roots);
    StrandMeshSettings ribbon;
    ribbon.style = 1;
    std::vector<Vec3f> onScalp(strandMeshVertexCount(*strands, ribbon));
    std::vector<Vec3f> alone(onScalp.size());
    buildStrandMeshGeometry(*strands, scalp.get(), ribbon, onScalp.data());
    buildStrandMeshGeometry(*strands, nullptr, ribbon, alone.data());
    for (int k = 0; k < 3; ++k) {
        const Vec3f& p = strands->strandPoints(0)[k];
        // Vertices 2k and 2k + 1 are the two edges at point k. Width 1 at scale 1 puts each 0.5
        // away, and their sum being twice the point shows that the point lies midway.
        const auto i = static_cast<std::size_t>(2 * k);
        // With the scalp's normal the edges stay in the scalp's plane, else they stand up.
        EXPECT_NEAR(onScalp[i].z, 0.0f, 1e-6f) << k;
        EXPECT_NEAR(length(onScalp[i] - p), 0.5f, 1e-5f) << k;
        EXPECT_EQ(onScalp[i] + onScalp[i + 1], p + p) << k;
        EXPECT_NEAR(std::fabs(alone[i].z), 0.5f, 1e-5f) << k;
    }
    // The first strand fills vertices 0 to 5, so this covers the strand with the repeated point. A
    // NaN or infinity in any coordinate makes the sum non-finite.
    for (std::size_t i = 6; i < onScalp.size(); ++i)
        EXPECT_TRUE(std::isfinite(onScalp[i].x + onScalp[i].y + onScalp[i].z)) << i;
    // Roots that do not match the strands: the scalp is not used.
    auto unmatched = std::make_shared<StrandSet>(*strands);
    // The roots of a copy are shortened, so the original still matches in the next check.
    unmatched->roots.mutate(unmatched->arrayMutex).pop_back();
    EXPECT_EQ(strandMeshScalp(*unmatched, scalp.get()), nullptr);
    EXPECT_EQ(strandMeshScalp(*strands, scalp.get()), scalp.get());
    EXPECT_EQ(strandMeshScalp(*strands, nullptr), nullptr);
    // A negative width scale collapses every ring onto its point.
    ribbon.widthScale = -1.0f;
    buildStrandMeshGeometry(*strands, scalp.get(), ribbon, alone.data());
    EXPECT_EQ(alone[0], strands->strandPoints(0)[0]);
}

TEST(StrandMesh, CappedIndicesDependOnTheIdsAlone) {
    const std::vector<uint64_t> ids{10, 11, 12};
    std::vector<uint64_t> byKey = ids;
    // Under a cap the strands with the smallest hashed ids win, so the expected pair is the first
    // two in this order.
    std::sort(byKey.begin(), byKey.end(),
              [](uint64_t a, uint64_t b) { return hashMix(a) < hashMix(b); });
    const std::vector<uint64_t> chosen{byKey[0], byKey[1]};
    for (const std::vector<uint64_t>& order :
         {std::vector<uint64_t>{10, 11, 12}, std::vector<uint64_t>{12, 10, 11}}) {
        // The third strand has no points, and the second order below gives it another id. The
        // choice must ignore this, as it does the strands' positions in the set.
        auto strands = strandsOf({line({}, {0, 0, 1}, 2), line({}, {0, 0, 1}, 3), {}});
        strands->ids.mutate(strands->arrayMutex) = order;
        const std::vector<uint64_t> indices = strandMeshIndices(*strands, 2);
        ASSERT_EQ(indices.size(), 2u);
        // The indices come back ascending, not in hash order, so the ids are sorted before they
        // are compared.
        EXPECT_LT(indices[0], indices[1]);
        std::vector<uint64_t> pickedIds{order[indices[0]], order[indices[1]]};
        std::sort(pickedIds.begin(), pickedIds.end());
        std::vector<uint64_t> expected = chosen;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(pickedIds, expected);
        // A cap equal to or above the number of strands keeps them all, including the one without
        // points.
        EXPECT_EQ(strandMeshIndices(*strands, 3), (std::vector<uint64_t>{0, 1, 2}));
        EXPECT_EQ(strandMeshIndices(*strands, 9), (std::vector<uint64_t>{0, 1, 2}));
    }
}

TEST(StrandMesh, SourcesAreTheSameOnlyForTheSameStrandObjects) {
    const auto strands = strandsOf({line({}, {0, 0, 1}, 3)});
    // Equal content in another object must not count as the same: the strands are compared by
    // pointer.
    const auto twin = std::make_shared<StrandSet>(*strands);
    const std::vector<StrandMeshSource> a{{"mesh", strands, 0, 4, 1.0f, false}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Most cases differ from a in a single field, so a comparison that overlooks that field fails
    // under its own label. The last differs in length alone.
    const struct {
        const char* what;
        std::vector<StrandMeshSource> b;
        bool same;
    } cases[] = {
        {"equal", {{"mesh", strands, 0, 4, 1.0f, false}}, true},
        {"equal content, other set", {{"mesh", twin, 0, 4, 1.0f, false}}, false},
        {"other name", {{"mesh2", strands, 0, 4, 1.0f, false}}, false},
        {"other sides", {{"mesh", strands, 0, 5, 1.0f, false}}, false},
        {"other style", {{"mesh", strands, 1, 4, 1.0f, false}}, false},
        {"other width", {{"mesh", strands, 0, 4, 2.0f, false}}, false},
        {"uvs", {{"mesh", strands, 0, 4, 1.0f, true}}, false},
        {"longer", {a[0], a[0]}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sameStrandMeshSources(a, c.b), c.same) << c.what;
    // NaN never equals itself, so a list with a NaN width scale differs even from itself. A
    // shortcut that returned true for identical lists would break this.
    const std::vector<StrandMeshSource> withNan{{"mesh", strands, 0, 4, nan, false}};
    EXPECT_FALSE(sameStrandMeshSources(withNan, withNan));
}

} // namespace
} // namespace velloran
