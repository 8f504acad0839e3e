/*
 * Builds display frames from small strand sets and checks which of the four layers receives them,
 * and in what form. Layer 0 holds the dimmed strands, layer 1 lit lines or scatter markers, layer
 * 2 lines coloured by mode and layer 3 ribbons. Most tests run inputs and settings through a
 * DisplayBuilder, then change one setting or input and build again to see what is rebuilt. The
 * marker and ribbon geometry is also made by direct calls, so that its vertices can be checked one
 * by one. The builder returns a reference to a frame it updates in place, so a frame taken from
 * the first build shows the later ones too.
 */
#include "display/buildStrandGroup.h"

#include "display/DisplayBuilder.h"
#include "display/DisplayGeometry.h"
#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "display/hashFloats.h"
#include "display/strandColorSources.h"
#include "displayFixtures.h"
#include "mesh/ScalpMesh.h"
#include "session/EvaluationResult.h"
#include "strands/StrandFrames.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// The serial comes back as the source in the builder's state for layer 1, so the 5 here and the 5
// expected there must change together.
EvaluationResult clumpResult() {
    EvaluationResult r;
    r.strands = test::clumpStrands();
    r.scalp = test::squareScalp();
    r.serial = 5;
    r.strandsRevision = 3;
    return r;
}

// Positions are packed three floats to a vertex and the index is not checked, so callers assert
// the vertex count first.
Vec3f vertexAt(const DisplayGeometry& g, uint64_t v) {
    return {g.positions[3 * v], g.positions[3 * v + 1], g.positions[3 * v + 2]};
}

TEST(BuildStrandGroup, SessionOutputsFillTheFourStrandLayers) {
    const EvaluationResult result = clumpResult();
    const DisplayInputs inputs = makeDisplayInputs(result, false);
    DisplaySettings settings;
    settings.strandColor = {0.5f, 0.4f, 0.2f};
    DisplayBuilder builder;
    const DisplayFrame& frame = builder.build(inputs, settings);

    EXPECT_TRUE(frame.groupRebuilt[0]);
    // The dimmed layer takes the strand colour scaled by 0.35, here 0.175 for red, while layer 3
    // takes it unscaled with an alpha of 1.
    EXPECT_FLOAT_EQ(frame.layers[0].color[0], 0.35f * 0.5f);
    EXPECT_EQ(frame.layers[3].color, (DisplayRgba{0.5f, 0.4f, 0.2f, 1.0f}));
    const DisplayLayer& lit = frame.layers[1];
    ASSERT_TRUE(lit.hasContent);
    EXPECT_TRUE(lit.geometryChanged);
    EXPECT_FALSE(lit.changes);
    EXPECT_EQ(lit.vertexCount, 60u);
    const StrandLines& lines = *lit.geometry->lines;
    // Compares pointers, not contents: the lines share the result's strands and scalp, which is
    // why the geometry's own positions are empty below.
    EXPECT_EQ(lines.strands, result.strands);
    EXPECT_EQ(lines.scalp, result.scalp);
    EXPECT_TRUE(lines.lit);
    // The 60 vertices are 12 strands of five points. Each strand has four segments of two indices,
    // 96 in all.
    EXPECT_EQ(lines.indexCount, 2u * 12 * 4);
    EXPECT_EQ(lit.geometry->texCoordSize, 1);
    EXPECT_TRUE(lit.geometry->positions.empty());
    // The strands carry varying colour channels: the lines take them.
    ASSERT_TRUE(lines.colors);
    EXPECT_EQ(lines.colors->colorR, result.strands->strandChannel("colorR"));
    // The lowest bit of a colour key is forced on, so the key of existing colours is odd and can't
    // be zero.
    EXPECT_EQ(lines.colors->key & 1, 1u);
    // On a first build the layers without content still count as changed, so that they are stored
    // empty instead of keeping what was there.
    for (const uint32_t i : {0u, 2u, 3u}) {
        EXPECT_TRUE(frame.layers[i].geometryChanged) << i;
        EXPECT_FALSE(frame.layers[i].hasContent) << i;
        EXPECT_FALSE(frame.layers[i].keepPrevious) << i;
    }
    EXPECT_EQ(builder.lineKey(), strandLineKey(inputs, settings));
    EXPECT_EQ(builder.sourceState(1).source, 5u);
    EXPECT_EQ(builder.sourceState(1).topologyKey, lines.topologyKey);

    // The same inputs again rebuild nothing.
    builder.build(makeDisplayInputs(result, false), settings);
    EXPECT_FALSE(frame.groupRebuilt[0]);
    for (const DisplayLayer& l : frame.layers)
        EXPECT_FALSE(l.geometryChanged) << l.name;

    // Without look colours the lit lines carry none, and other buffers: a whole upload.
    settings.lookColors = false;
    builder.build(inputs, settings);
    EXPECT_FALSE(frame.layers[1].geometry->lines->colors);
    EXPECT_FALSE(frame.layers[1].changes);
    EXPECT_FALSE(frame.layers[0].keepPrevious);
}

TEST(BuildStrandGroup, WetStrandsFollowTheStrandColourAndNoOthersRebuildForIt) {
    // Adds the channel to the set it is given and hands back the same set, so more channels can be
    // added afterwards, as for the melanin case.
    const auto wet = [](std::shared_ptr<StrandSet> strands) {
        strands->addPointChannel("wetness", 0.5f);
        return strands;
    };
    std::shared_ptr<StrandSet> wetMelanin = wet(test::countedStrands({4, 3, 5}));
    wetMelanin->addStrandChannel("melanin", 0.3f);
    // Wet strands take the strand colour into their line colours only when no colour channels or
    // melanin supply them, or when look colours are off. Only then must a new strand colour
    // rebuild the group.
    const struct {
        const char* name;
        std::shared_ptr<const StrandSet> strands;
        bool lookColors;
        bool followsStrandColor;
    } cases[] = {
        {"wet, no colour channels", wet(test::countedStrands({4, 3, 5})), true, true},
        {"wet, look colours off", wet(test::clumpStrands()), false, true},
        {"wet with colour channels", wet(test::clumpStrands()), true, false},
        {"wet with melanin", wetMelanin, true, false},
        {"dry", test::countedStrands({4, 3, 5}), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayInputs inputs = test::strandInputs(c.strands);
        DisplaySettings settings;
        settings.lookColors = c.lookColors;
        DisplayBuilder builder;
        builder.build(inputs, settings);
        settings.strandColor = {0.1f, 0.7f, 0.3f};
        // Only the strand colour differs from the first build, so a rebuild here can have no other
        // cause.
        const DisplayFrame& frame = builder.build(inputs, settings);
        EXPECT_EQ(frame.groupRebuilt[0], c.followsStrandColor);
        // The layer's own colour follows the setting in every case, even when the geometry is left
        // alone.
        EXPECT_EQ(frame.layers[1].color, (DisplayRgba{0.1f, 0.7f, 0.3f, 1.0f}));
        if (!c.followsStrandColor)
            continue;
        const std::shared_ptr<const StrandColors>& colors = frame.layers[1].geometry->lines->colors;
        ASSERT_TRUE(colors);
        // One colour for each strand, not for each point, all equal to the new setting.
        EXPECT_EQ(colors->colors,
                  std::vector<Vec3f>(c.strands->strandCount(), settings.strandColor));
        EXPECT_EQ(builder.lineKey(), strandLineKey(inputs, settings));
    }
}

TEST(BuildStrandGroup, ColourModesDrawIntoTheColouredLayer) {
    // The result is a temporary that ends with this statement, so the inputs themselves have to
    // keep the strands and scalp alive for the builds below.
    const DisplayInputs inputs = makeDisplayInputs(clumpResult(), false);
    DisplaySettings settings;
    settings.colorMode = 4;
    DisplayBuilder builder;
    const DisplayFrame& frame = builder.build(inputs, settings);
    const DisplayLayer& colored = frame.layers[2];
    ASSERT_TRUE(colored.hasContent);
    const StrandLines& lines = *colored.geometry->lines;
    EXPECT_FALSE(lines.lit);
    ASSERT_TRUE(lines.colors);
    const std::vector<Vec3f> expected =
        strandColorsByMode(*inputs.strands, inputs.scalp.get(), 4, "clumpId", 0, 1);
    EXPECT_EQ(lines.colors->colors, expected);
    // Hashes the colours as one run of floats, three to a strand, which relies on Vec3f being
    // tightly packed and on the list not being empty.
    EXPECT_EQ(lines.colors->key,
              hashCombine(uint64_t{4}, hashFloats(&expected[0].x, 3 * expected.size())) | 1);
    EXPECT_FALSE(frame.layers[1].hasContent);
    EXPECT_FALSE(frame.layers[0].hasContent);
    // Moving from the lit strands layer to colours: the unused layers are stored empty.
    settings.colorMode = 0;
    builder.build(inputs, settings);
    EXPECT_TRUE(frame.layers[1].hasContent);
    EXPECT_FALSE(frame.layers[2].hasContent);
}

TEST(BuildStrandGroup, ScatterRootsBecomeHexagonMarkers) {
    const std::shared_ptr<StrandSet> roots = test::countedStrands({1, 1, 1, 1});
    std::vector<Vec3f>& points = roots->mutablePoints();
    std::vector<StrandRoot>& onScalp = roots->roots.mutate(roots->arrayMutex);
    // The roots lie at x = 0.1, 0.3, 0.5 and 0.7. The first two are on triangle 0, and the last
    // two have -1 for no triangle, to take the path off the scalp.
    for (int i = 0; i < 4; ++i) {
        points[i] = {0.2f * static_cast<float>(i) + 0.1f, 0.0f, 0.5f};
        onScalp[i] = {i < 2 ? 0 : -1, 0.2f, 0.2f};
    }
    DisplayInputs inputs = test::strandInputs(roots);
    inputs.viewingScatter = true;
    DisplaySettings settings;
    DisplayBuilder builder;
    const DisplayFrame& frame = builder.build(inputs, settings);
    ASSERT_TRUE(frame.layers[1].hasContent);
    const DisplayGeometry& g = *frame.layers[1].geometry;
    EXPECT_TRUE(g.triangles);
    // Each marker is a centre and six corners, 7 vertices, with six triangles of 3 indices: 28 and
    // 72 for four roots.
    ASSERT_EQ(g.vertexCount(), 28u);
    ASSERT_EQ(g.indices.size(), 72u);
    for (uint64_t m = 0; m < 4; ++m) {
        // The centre is lifted along the normal by a fifth of the marker's size. That size shrinks
        // with the number of roots: 0.3 x sqrt(1/4) = 0.15 for these four, 0.3 x sqrt(1/2) for the
        // two further down.
        const Vec3f centre = vertexAt(g, 7 * m);
        // Normal +y on the scalp and off it (the single point gives no direction).
        EXPECT_NEAR(centre.y, 0.2f * 0.15f, 1e-6f) << m;
        EXPECT_NEAR(centre.x, points[m].x, 1e-6f);
        for (uint64_t k = 1; k <= 6; ++k)
            EXPECT_NEAR(length(vertexAt(g, 7 * m + k) - centre), 0.15f, 1e-5f) << m << " " << k;
        for (uint64_t k = 0; k < 6; ++k) {
            EXPECT_EQ(g.indices[18 * m + 3 * k], 7 * m);
            EXPECT_EQ(g.indices[18 * m + 3 * k + 1], 7 * m + k + 1);
            // The remainder closes the fan: at k = 5 the last triangle joins corner 6 back to
            // corner 1.
            EXPECT_EQ(g.indices[18 * m + 3 * k + 2], 7 * m + (k + 1) % 6 + 1);
        }
    }
    EXPECT_FALSE(frame.layers[0].hasContent);
    // Dimmed during a stroke.
    inputs.stroking = true;
    builder.build(inputs, settings);
    EXPECT_TRUE(frame.layers[0].hasContent);
    EXPECT_FALSE(frame.layers[1].hasContent);

    // A root without a point (the last strand, so no point follows it) sits at its place on the
    // scalp instead of reading past the points.
    const std::shared_ptr<StrandSet> empty = test::countedStrands({2, 0});
    const std::shared_ptr<const ScalpMesh> scalp = test::squareScalp();
    DisplayGeometry markers;
    scatterMarkers(markers, *empty, scalp.get());
    ASSERT_EQ(markers.vertexCount(), 14u);
    const float size = 0.3f * std::sqrt(0.5f);
    // Vertex 7 is the centre of the second marker, the one whose strand has no points. That strand
    // still counts towards the size, hence the half under the root.
    const Vec3f rootPlace = scalp->positionAt(empty->roots.get()[1]);
    EXPECT_NEAR(length(vertexAt(markers, 7) - (rootPlace + Vec3f{0, 0.2f * size, 0})), 0.0f, 1e-6f);
}

TEST(BuildStrandGroup, RibbonsTwoVerticesPerPointFacingTheRootNormal) {
    // The strand with a single point has no segment and gives no vertices or indices, which leaves
    // 2 x (3 + 2) = 10 vertices.
    const std::shared_ptr<StrandSet> set = test::countedStrands({3, 1, 2});
    for (Vec3f& p : set->mutablePoints())
        p = {p.x, p.y, 0.0f}; // straight up along +y
    const std::vector<Vec3f> mode{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const DisplayGeometry unlit = ribbonGeometry(set, nullptr, mode, 2.0f, false, nullptr);
    EXPECT_TRUE(unlit.triangles);
    ASSERT_EQ(unlit.vertexCount(), 10u);
    const std::vector<uint32_t> strand0{0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4};
    EXPECT_TRUE(std::equal(strand0.begin(), strand0.end(), unlit.indices.begin()));
    // Strand 0 uses vertices 0 to 5 and 12 indices, and strand 1 none, so strand 2 starts at
    // vertex 6 and index 12.
    const std::vector<uint32_t> strand2{6, 7, 8, 7, 9, 8};
    ASSERT_EQ(unlit.indices.size(), 18u);
    EXPECT_TRUE(std::equal(strand2.begin(), strand2.end(), unlit.indices.begin() + 12));
    // Without a scalp the root normal is +y; along +y its cross with the tangent is zero, so
    // the side is anyPerpendicular of the tangent. Half width = 2 x 0.5 x the point's width.
    const Vec3f side = anyPerpendicular({0, 1, 0});
    const std::vector<float>& widths = set->widths.get();
    for (uint64_t j = 0; j < 3; ++j) {
        const Vec3f p = set->points.get()[j];
        const float half = widths[j];
        const Vec3f a = vertexAt(unlit, 2 * j), b = vertexAt(unlit, 2 * j + 1);
        EXPECT_NEAR(length(a - (p - half * side)), 0.0f, 1e-6f) << j;
        EXPECT_NEAR(length(b - (p + half * side)), 0.0f, 1e-6f) << j;
    }
    const Vec3f light = normalized({0.4f, 0.8f, 0.45f});
    const Vec3f facing = normalized(cross(side, {0, 1, 0}));
    // The absolute value lights both faces alike, and the shade stays between 0.35 and 1.
    const float shade = std::fabs(dot(facing, light)) * 0.65f + 0.35f;
    EXPECT_NEAR(unlit.colors[0], shade, 1e-6f);
    EXPECT_EQ(unlit.colors[3], 1.0f);
    // Four floats to a colour, so this is the blue of vertex 6. The strands are parallel, so the
    // shade is that of strand 0.
    EXPECT_NEAR(unlit.colors[4 * 6 + 2], shade, 1e-6f); // strand 2 is blue
    // The unlit ribbon has its shading multiplied into the colours and needs no normals.
    EXPECT_TRUE(unlit.normals.empty());

    const auto look = std::make_shared<StrandColors>();
    look->strands = set;
    look->colors = mode;
    const DisplayGeometry lit = ribbonGeometry(set, nullptr, mode, 1.0f, true, look);
    ASSERT_EQ(lit.normals.size(), 30u);
    EXPECT_EQ(lit.texCoordSize, 1);
    // Vertices 2 and 3 are the two sides of the middle point of three, halfway along the strand,
    // and share one coordinate.
    EXPECT_EQ(lit.texCoords[2], 0.5f);
    EXPECT_EQ(lit.texCoords[3], 0.5f);
    EXPECT_EQ(lit.tangents[1], 1.0f);
    // Vertex 7 belongs to strand 2. Its blue stays at 1 because lit ribbons leave the shading out
    // of the colours.
    EXPECT_EQ(lit.colors[4 * 7 + 2], 1.0f);
    EXPECT_EQ(lit.colors[4 * 7 + 3], 1.0f); // shade value without iridescence or wetness
    // A lit ribbon takes its colours from the look alone: without one it has none, though mode
    // colours are passed.
    EXPECT_TRUE(ribbonGeometry(set, nullptr, mode, 1.0f, true, nullptr).colors.empty());

    DisplayInputs inputs = test::strandInputs(set);
    DisplaySettings settings;
    settings.ribbons = true;
    DisplayBuilder builder;
    const DisplayFrame& frame = builder.build(inputs, settings);
    EXPECT_TRUE(frame.layers[3].hasContent);
    EXPECT_EQ(frame.layers[3].vertexCount, 10u);
    for (const uint32_t i : {0u, 1u, 2u})
        EXPECT_FALSE(frame.layers[i].hasContent) << i;
}

} // namespace
} // namespace velloran
