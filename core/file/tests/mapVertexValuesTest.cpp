/*
 * Builds a small square scalp, gives it colour sets and map entries, and checks which values
 * mapVertexValues returns for them. Vertex maps draw their values from the scalp's colour set of
 * the same name, while texture maps need no scalp. The last case makes the trip in both
 * directions, painting through scalpWithVertexMaps and reading back.
 */
#include "file/mapVertexValues.h"

#include "fields/scalpWithVertexMaps.h"
#include "file/GroomFile.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Two triangles over four vertices.
std::shared_ptr<ScalpMesh> squareScalp() {
    // Six triangle corners stand on vertices 0, 1, 2, 0, 2, 3, so a colour set here needs six
    // colours although a vertex map has four values.
    return std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
}

TEST(mapVertexValues, FillsTheEntriesItCanAndDropsTheRest) {
    GroomFile groom;
    groom.scalp = squareScalp();
    groom.scalp->setColorSet("grey", std::vector<ScalpMesh::Color>(6, {0.5f, 0.5f, 0.5f, 1}));
    groom.maps = {{"grey", {"vertices", "", 1}},
                  {"greyAsColour", {"vertices", "", 4}},
                  {"missing", {"vertices", "", 1}},
                  {"tex", {"texture", "t.png", 3}},
                  {"other", {"image", "", 1}}};
    // The same colours under an entry with four channels, so the two results differ by the entry's
    // channel count alone.
    groom.scalp->setColorSet("greyAsColour", *groom.scalp->colorSet("grey"));

    const ScalpMaps maps = mapVertexValues(groom);
    // "missing" has no colour set and "other" is neither of the two kinds read, so three of the
    // five entries remain.
    EXPECT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps.at("grey"), (ScalpMap{"vertices", std::vector<float>(4, 0.5f), "", 1}));
    EXPECT_EQ(maps.at("greyAsColour").channels, 4);
    EXPECT_EQ(maps.at("greyAsColour").values,
              (std::vector<float>{0.5f, 0.5f, 0.5f, 1, 0.5f, 0.5f, 0.5f, 1, 0.5f, 0.5f, 0.5f, 1,
                                  0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(maps.at("tex"), (ScalpMap{"texture", {}, "t.png", 1})) << "3 channels read as 1";

    groom.scalp = nullptr;
    EXPECT_EQ(mapVertexValues(groom).size(), 1u) << "only the texture without a scalp";
}

TEST(mapVertexValues, ColoursThatAreNotGreyKeepFourChannels) {
    GroomFile groom;
    groom.scalp = squareScalp();
    std::vector<ScalpMesh::Color> colours(6, {0.5f, 0.5f, 0.5f, 1});
    colours[5] = {0.5f, 0.5f, 0.5f, 0.9f}; // the last corner of vertex 3
    groom.scalp->setColorSet("m", colours);
    groom.maps = {{"m", {"vertices", "", 1}}};
    const ScalpMap map = mapVertexValues(groom).at("m");
    EXPECT_EQ(map.channels, 4);
    // Four channels per vertex put the alpha of vertex 3 at 4 * 3 + 3 = 15, the last value.
    EXPECT_FLOAT_EQ(map.values[4 * 3 + 3], 0.9f);
}

TEST(mapVertexValues, ReadsBackWhatScalpWithVertexMapsPutOnTheScalp) {
    const ScalpMaps painted = {
        {"grey", {"vertices", {0.0f, 0.25f, 0.5f, 0.75f}, "", 1}},
        {"colour",
         {"vertices", {1, 0, 0, 1, 0, 1, 0, 0.5f, 0, 0, 1, 1, 0.5f, 0.5f, 0.5f, 1}, "", 4}},
        {"wrongCount", {"vertices", {1, 2, 3}, "", 1}},
        {"tex", {"texture", {}, "maps/tex.png", 4}}};
    GroomFile groom;
    groom.scalp = std::make_shared<ScalpMesh>(
        *scalpWithVertexMaps(squareScalp(), painted, "", nullptr, nullptr, 1));
    for (const auto& [name, map] : painted)
        groom.maps[name] = {map.kind, map.texture, map.channels};

    ScalpMaps fitting = painted;
    // Three values cannot cover four vertices, so this map is not among those read back.
    fitting.erase("wrongCount");
    EXPECT_EQ(mapVertexValues(groom), fitting);
}

} // namespace
} // namespace velloran
