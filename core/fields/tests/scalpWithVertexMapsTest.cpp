#include "fields/scalpWithVertexMaps.h"

#include "mesh/ScalpMesh.h"
#include "scalpFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using fieldstest::twoPieceScalp;

std::vector<float> ramp(std::size_t count) {
    std::vector<float> values;
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(0.1f * static_cast<float>(i + 1));
    return values;
}

TEST(scalpWithVertexMaps, WithoutVertexMapsTheSameScalpComesBack) {
    const auto scalp = twoPieceScalp();
    std::vector<std::string> messages;
    const ScalpMaps textureOnly{{"t", {"texture", {}, "t.png", 1}}};
    EXPECT_EQ(scalpWithVertexMaps(scalp, textureOnly, "", nullptr, &messages, 1), scalp);
    const std::vector<float> preview = ramp(6);
    EXPECT_EQ(scalpWithVertexMaps(nullptr, textureOnly, "p", &preview, &messages, 1), nullptr);
    EXPECT_TRUE(messages.empty());
}

TEST(scalpWithVertexMaps, PadsMapsOfTheLeadingPiecesAndReportsTheRest) {
    const auto scalp = twoPieceScalp();
    const ScalpMaps maps{{"grey", {"vertices", ramp(3), "", 1}},
                         {"colour", {"vertices", ramp(12), "", 4}},
                         {"whole", {"vertices", ramp(6), "", 1}},
                         {"odd", {"vertices", ramp(4), "", 1}},
                         {"long", {"vertices", ramp(7), "", 1}}};
    std::vector<std::string> messages;
    const auto mapped = scalpWithVertexMaps(scalp, maps, "", nullptr, &messages, 1);
    ASSERT_NE(mapped, scalp);

    const auto* grey = mapped->colorSet("grey");
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ((*grey)[2], (ScalpMesh::Color{0.3f, 0.3f, 0.3f, 1})) << "painted vertex 2";
    EXPECT_EQ((*grey)[3], (ScalpMesh::Color{0, 0, 0, 1})) << "added vertex 3";
    const auto* colour = mapped->colorSet("colour");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ((*colour)[3], (ScalpMesh::Color{0, 0, 0, 1})) << "added vertices get alpha 1";
    EXPECT_FLOAT_EQ((*colour)[2][3], 1.2f) << "painted vertices keep theirs";
    ASSERT_NE(mapped->colorSet("whole"), nullptr);
    EXPECT_EQ(mapped->colorSet("odd"), nullptr);
    EXPECT_EQ(mapped->colorSet("long"), nullptr);

    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "map 'long' was painted on a scalp with 7 vertices; this one has 6 (convert it "
                  "to a texture or guide layer on the old scalp, or fill it anew)",
                  "map 'odd' was painted on a scalp with 4 vertices; this one has 6 (convert it "
                  "to a texture or guide layer on the old scalp, or fill it anew)"}));
}

TEST(scalpWithVertexMaps, ThePreviewStandsInForItsStoredMap) {
    const auto scalp = twoPieceScalp();
    const ScalpMaps maps{{"m", {"vertices", ramp(6), "", 1}}};
    const std::vector<float> preview(6, 0.5f);
    const auto replaced = scalpWithVertexMaps(scalp, maps, "m", &preview, nullptr, 1);
    EXPECT_EQ(replaced->colorSet("m")->front(), (ScalpMesh::Color{0.5f, 0.5f, 0.5f, 1}));

    const auto added = scalpWithVertexMaps(scalp, maps, "new", &preview, nullptr, 1);
    EXPECT_EQ(added->colorSet("m")->front(), (ScalpMesh::Color{0.1f, 0.1f, 0.1f, 1}));
    EXPECT_EQ(added->colorSet("new")->front(), (ScalpMesh::Color{0.5f, 0.5f, 0.5f, 1}));
}

} // namespace
} // namespace velloran
