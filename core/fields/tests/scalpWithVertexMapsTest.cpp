/*
 * Checks how stored vertex maps become colour sets on a scalp. A map fits when its vertex count is
 * that of the whole scalp or of its leading piece; in the second case the remaining vertices are
 * filled in. Other counts give a message and no colour set. A preview can take the place of a
 * stored map, and a scalp with nothing to apply comes back as the same object.
 */
#include "fields/scalpWithVertexMaps.h"

#include "mesh/ScalpMesh.h"
#include "scalpFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using fieldstest::twoPieceScalp;

// Gives 0.1, 0.2, 0.3 and so on, so each value shows which index it came from.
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
    // Shared pointers compare by address, so this asks for the very same scalp, not an equal copy.
    EXPECT_EQ(scalpWithVertexMaps(scalp, textureOnly, "", nullptr, &messages, 1), scalp);
    const std::vector<float> preview = ramp(6);
    // A null scalp stays null even when there is a preview to apply.
    EXPECT_EQ(scalpWithVertexMaps(nullptr, textureOnly, "p", &preview, &messages, 1), nullptr);
    EXPECT_TRUE(messages.empty());
}

TEST(scalpWithVertexMaps, PadsMapsOfTheLeadingPiecesAndReportsTheRest) {
    const auto scalp = twoPieceScalp();
    // The scalp has 6 vertices and its first piece has 3. "grey" has 3 x 1 values and "colour" 3 x
    // 4, so both cover the first piece, and "whole" covers everything. "odd" with 4 and "long"
    // with 7 match neither count.
    const ScalpMaps maps{{"grey", {"vertices", ramp(3), "", 1}},
                         {"colour", {"vertices", ramp(12), "", 4}},
                         {"whole", {"vertices", ramp(6), "", 1}},
                         {"odd", {"vertices", ramp(4), "", 1}},
                         {"long", {"vertices", ramp(7), "", 1}}};
    std::vector<std::string> messages;
    const auto mapped = scalpWithVertexMaps(scalp, maps, "", nullptr, &messages, 1);
    ASSERT_NE(mapped, scalp);

    // A colour set is indexed by triangle corner. On this scalp corner i lies on vertex i, so the
    // indices below serve as both.
    const auto* grey = mapped->colorSet("grey");
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ((*grey)[2], (ScalpMesh::Color{0.3f, 0.3f, 0.3f, 1})) << "painted vertex 2";
    EXPECT_EQ((*grey)[3], (ScalpMesh::Color{0, 0, 0, 1})) << "added vertex 3";
    const auto* colour = mapped->colorSet("colour");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ((*colour)[3], (ScalpMesh::Color{0, 0, 0, 1})) << "added vertices get alpha 1";
    // Entry 2 * 4 + 3 = 11 of the ramp is 1.2, so painted values above 1 are not clamped.
    EXPECT_FLOAT_EQ((*colour)[2][3], 1.2f) << "painted vertices keep theirs";
    ASSERT_NE(mapped->colorSet("whole"), nullptr);
    EXPECT_EQ(mapped->colorSet("odd"), nullptr);
    EXPECT_EQ(mapped->colorSet("long"), nullptr);

    // Messages come in name order, not in the order in which the maps were listed.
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
    // The stored map starts at 0.1 and the preview holds 0.5, so the first corner tells which one
    // was used. Passing null for the messages is allowed.
    const auto replaced = scalpWithVertexMaps(scalp, maps, "m", &preview, nullptr, 1);
    EXPECT_EQ(replaced->colorSet("m")->front(), (ScalpMesh::Color{0.5f, 0.5f, 0.5f, 1}));

    // No stored map is called "new", so the preview is added under that name and "m" keeps its own
    // values.
    const auto added = scalpWithVertexMaps(scalp, maps, "new", &preview, nullptr, 1);
    EXPECT_EQ(added->colorSet("m")->front(), (ScalpMesh::Color{0.1f, 0.1f, 0.1f, 1}));
    EXPECT_EQ(added->colorSet("new")->front(), (ScalpMesh::Color{0.5f, 0.5f, 0.5f, 1}));
}

// A scalp joined from pieces of 300 and 200 vertices, one triangle each.
std::shared_ptr<const ScalpMesh> joinedScalp() {
    std::vector<Vec3f> points;
    for (int i = 0; i < 500; ++i)
        points.push_back({static_cast<float>(i), 0, 0});
    // The last corner of each triangle lies on the last vertex of its piece, 299 and 499, so the
    // ends of both vertex ranges are covered.
    auto scalp = std::make_shared<ScalpMesh>(
        std::move(points), std::vector<ScalpMesh::Triangle>{{0, 1, 299}, {300, 301, 499}});
    scalp->setPieces(
        {fieldstest::scalpPiece("a", 0, 1, 0, 300), fieldstest::scalpPiece("b", 1, 1, 300, 200)});
    return scalp;
}

TEST(scalpWithVertexMaps, MapsOfTheFirstPieceOfAJoinedScalp) {
    struct Case {
        std::size_t count;
        int32_t channels;
        // The colour of vertex 499 once applied; no colour set when the message is given.
        ScalpMesh::Color added;
        std::string message;
    };
    const std::string advice =
        " (convert it to a texture or guide layer on the old scalp, or fill it anew)";
    // The count is divided by the channels before it is compared with 300 and 500: 1200 / 4 = 300
    // fits the first piece, while 2400 / 4 = 600 and 400 / 1 = 400 fit neither.
    const Case cases[] = {
        {300, 1, {0, 0, 0, 1}, ""},
        {1200, 4, {0, 0, 0, 1}, ""},
        {400, 1, {}, "map 'm' was painted on a scalp with 400 vertices; this one has 500" + advice},
        {2400,
         4,
         {},
         "map 'm' was painted on a scalp with 600 vertices; this one has 500" + advice},
    };
    for (const Case& c : cases) {
        std::vector<std::string> messages;
        const ScalpMaps maps{
            {"m", {"vertices", std::vector<float>(c.count, 0.5f), "", c.channels}}};
        const auto mapped = scalpWithVertexMaps(joinedScalp(), maps, "", nullptr, &messages, 1);
        const auto* colors = mapped->colorSet("m");
        if (c.message.empty()) {
            ASSERT_NE(colors, nullptr) << c.count;
            // Corner 5 lies on vertex 499 in the second piece, and corner 2 below lies on vertex
            // 299 in the first. Unlike on the small scalp, corner and vertex numbers differ here.
            EXPECT_EQ((*colors)[5], c.added) << c.count << ": an added vertex";
            EXPECT_EQ((*colors)[2],
                      (ScalpMesh::Color{0.5f, 0.5f, 0.5f, c.channels == 4 ? 0.5f : 1}))
                << c.count << ": a painted vertex";
            EXPECT_TRUE(messages.empty()) << c.count;
        } else {
            EXPECT_EQ(colors, nullptr) << c.count;
            EXPECT_EQ(messages, std::vector<std::string>{c.message});
        }
    }
}
} // namespace
} // namespace velloran
