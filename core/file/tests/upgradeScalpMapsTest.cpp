/*
 * Checks that scalp map names which are not valid are replaced by valid ones in every place of a
 * groom that refers to them: the map entries, the scalp's colour sets, the guide attributes and
 * the graph's parameters. upgradeScalpMaps changes the groom it is given and returns the old names
 * with their new ones. The last test reaches the same renaming through parseGroomFile.
 */
#include "file/upgradeScalpMaps.h"

#include "file/GroomFile.h"
#include "file/readGroomFile.h"
#include "file/writeGroomFile.h"
#include "groomFixtures.h"
#include "guides/GuideHierarchyJson.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace velloran {
namespace {

using nlohmann::json;

// Produces the smallest guide data that carries an attribute: one group and one guide of two
// points, returned as the text GroomFile::hierarchy holds.
std::string guideDataWithAttribute(const std::string& name) {
    GuideHierarchy hierarchy;
    hierarchy.groups.push_back({});
    hierarchy.groups[0].id = 1;
    HierarchyGuide guide;
    guide.id = 1;
    guide.group = hierarchy.groups[0].id;
    guide.points = {{0, 0, 0}, {0, 1, 0}};
    guide.attributes[name] = 0.5f;
    hierarchy.guides.push_back(guide);
    // The group and guide were pushed straight into the vectors, so the index is brought up to
    // date before the hierarchy is written.
    hierarchy.rebuildIndex();
    return writeGuideHierarchy(hierarchy);
}

TEST(UpgradeScalpMaps, RenamesInvalidNamesEverywhereTheyAreHeld) {
    GroomFile groom;
    // "1st layer" would become "_1st_layer", but the second entry already has that name, so the
    // renamed map must take the suffix "_2" and leave the other entry alone.
    groom.maps = {{"1st layer", {"vertices", "", 1}}, {"_1st_layer", {"texture", "t.png", 4}}};
    auto scalp = std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                             std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    scalp->setColorSet("1st layer", std::vector<ScalpMesh::Color>(3, {1, 0, 0, 1}));
    // This name is in no map entry, just in the colour set, the guide data and the graph, so names
    // have to be gathered from more than groom.maps.
    scalp->setColorSet("my-layer", std::vector<ScalpMesh::Color>(3, {0, 1, 0, 1}));
    groom.scalp = scalp;
    groom.hierarchy = guideDataWithAttribute("my-layer");
    // One name is a parameter's direct value and the other sits a level deeper, under "guide" in
    // an object.
    groom.graph = json{{"nodes",
                        {{{"type", "Map"}, {"params", {{"name", "1st layer"}}}},
                         {{"type", "Clump"}, {"params", {{"amount", {{"guide", "my-layer"}}}}}}}}}
                      .dump();

    const std::map<std::string, std::string> renames = upgradeScalpMaps(groom);
    EXPECT_EQ(renames, (std::map<std::string, std::string>{{"1st layer", "_1st_layer_2"},
                                                           {"my-layer", "my_layer"}}));
    EXPECT_EQ(groom.maps.at("_1st_layer_2"), (MapCatalogEntry{"vertices", "", 1}));
    EXPECT_EQ(groom.maps.at("_1st_layer"), (MapCatalogEntry{"texture", "t.png", 4}));
    EXPECT_EQ(groom.maps.size(), 2u);
    EXPECT_EQ(groom.scalp->colorSetNames(), (std::vector<std::string>{"_1st_layer_2", "my_layer"}));
    EXPECT_TRUE(scalp->hasColorSet("1st layer")); // the shared mesh is not changed
    const json graph = json::parse(groom.graph);
    EXPECT_EQ(graph["nodes"][0]["params"]["name"], "_1st_layer_2");
    EXPECT_EQ(graph["nodes"][1]["params"]["amount"]["guide"], "my_layer");
    EXPECT_EQ(readGuideHierarchy(groom.hierarchy).attributeNames(),
              std::vector<std::string>{"my_layer"});
}

TEST(UpgradeScalpMaps, ValidNamesAndUnreadableGuideDataPassUnchanged) {
    GroomFile groom;
    groom.maps = {{"density", {}}};
    groom.hierarchy = "{not guide data";
    // The space after the colon matters: parsing and dumping the graph again would drop it, so the
    // equality below also shows that the text was not rewritten.
    groom.graph = R"({"nodes": []})";
    const GroomFile before = groom;
    EXPECT_TRUE(upgradeScalpMaps(groom).empty());
    EXPECT_EQ(groom.graph, before.graph);
    EXPECT_EQ(groom.hierarchy, before.hierarchy);
}

TEST(UpgradeScalpMaps, TheReaderRepairsOldNames) {
    // The colour set is a flat list of 12 numbers, four channels for each of the triangle's three
    // corners.
    const json doc = {
        {"format", "velloran.groom"},
        {"maps", {{"1st layer", json::object()}, {"_1st_layer", json::object()}}},
        {"scalp",
         {{"points", {0, 0, 0, 1, 0, 0, 0, 1, 0}},
          {"triangles", {0, 1, 2}},
          {"colorSets", {{"1st layer", std::vector<float>(12, 1.0f)}}}}},
        {"graph", {{"nodes", {{{"type", "Map"}, {"params", {{"name", "1st layer"}}}}}}}}};
    // No call to upgradeScalpMaps is made here: the names must already be replaced in the groom
    // that the parser returns.
    const GroomFile groom = parseGroomFile(doc.dump(), "");
    EXPECT_TRUE(groom.maps.contains("_1st_layer_2"));
    EXPECT_TRUE(groom.maps.contains("_1st_layer"));
    EXPECT_FALSE(groom.maps.contains("1st layer"));
    EXPECT_TRUE(groom.scalp->hasColorSet("_1st_layer_2"));
    EXPECT_EQ(json::parse(groom.graph)["nodes"][0]["params"]["name"], "_1st_layer_2");
}

} // namespace
} // namespace velloran
