/*
 * Carries vertex and texture maps from one grid scalp to another of a different resolution, and
 * checks which maps arrive, which are reported and which stay as they were. The fixture supplies a
 * temporary folder with one small image and a resolver that looks in it. The writer for projected
 * images is set only by the test that needs it, so the other can check the message given without
 * one.
 */
#include "fields/transferScalpMaps.h"

#include "images/TexturePaint.h"
#include "images/writePng.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velloran {
namespace {

// An n x n grid over the unit square with UVs equal to x and y: (n + 1)^2 vertices.
std::shared_ptr<ScalpMesh> uvGrid(int n, float z) {
    // Vertices run row by row, so vertex (i, j) has index j * (n + 1) + i.
    std::vector<Vec3f> points;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            points.push_back({static_cast<float>(i) / static_cast<float>(n),
                              static_cast<float>(j) / static_cast<float>(n), z});
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> uvs;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The corners of one grid square in order around it. For n = 2 the first square is 0,
            // 1, 4, 3, split along the line from a to c.
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            for (const ScalpMesh::Triangle& t : {ScalpMesh::Triangle{a, b, c}, {a, c, d}}) {
                triangles.push_back(t);
                for (const int32_t p : t)
                    uvs.push_back({points[static_cast<std::size_t>(p)].x,
                                   points[static_cast<std::size_t>(p)].y});
            }
        }
    // The points are moved away here, so the UVs must have been read from them before this.
    auto mesh = std::make_shared<ScalpMesh>(std::move(points), triangles);
    mesh->setCornerUvs(uvs);
    return mesh;
}

class TransferScalpMapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name is part of the path, so the two tests do not share a folder that one of
        // them removes at its end.
        folder = std::filesystem::temp_directory_path() /
                 ("velloran_transfer_" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        writePngFile((folder / "old.png").string(), 4, 4, 1, std::vector<uint8_t>(16, 128));
        options.resolveImagePath = [this](const std::string& stored) {
            return (folder / stored).string();
        };
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    MapTransferOptions options;
};

TEST_F(TransferScalpMapsTest, CarriesVertexAndTextureMaps) {
    const auto old = uvGrid(2, 0.0f);
    const auto moved = uvGrid(4, 0.0f);
    ScalpMaps maps;
    // Nine values match the 3 x 3 vertices of the old grid; the new one has 5 x 5 = 25.
    maps["density"] = {"vertices", std::vector<float>(9, 0.25f), "", 1};
    maps["tint"] = {"texture", {}, "old.png", 4};
    maps["odd"] = {"guides", {1, 2}, "", 1};
    std::vector<std::pair<std::string, int32_t>> written;
    options.writeProjectedImage = [&](const std::string& name, const TexturePaint& paint) {
        // Packs the size and the channels into one number: a width of 4 with 4 channels gives 44.
        // The file has one channel, so the 4 comes from the map.
        written.emplace_back(name, paint.width() * 10 + paint.channels());
        return "projected/" + name + ".png";
    };
    std::vector<std::string> messages;
    const std::vector<std::string> carried =
        transferScalpMaps(maps, {}, *old, *moved, BoundsFit{}, options, &messages);
    EXPECT_EQ(carried, (std::vector<std::string>{"density", "tint"}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(maps["density"].values, std::vector<float>(25, 0.25f));
    EXPECT_EQ(maps["tint"].texture, "projected/tint.png");
    EXPECT_EQ(maps["tint"].channels, 4);
    EXPECT_EQ(written, (std::vector<std::pair<std::string, int32_t>>{{"tint", 44}}));
    EXPECT_EQ(maps["odd"].values, (std::vector<float>{1, 2})) << "other kinds are left alone";
}

TEST_F(TransferScalpMapsTest, ReportsEachMapThatCannotMoveAndCarriesTheOthers) {
    const auto old = uvGrid(2, 0.0f); // 9 vertices
    const auto moved = uvGrid(3, 0.5f);
    // Each map stops at a different check: "a" has 10 values for 9 vertices, "b" names no file,
    // "c" names one that does not exist, and "d" has its image but no writer. "kept" would not fit
    // either, but it is on the list to leave alone, so it must give no message.
    ScalpMaps maps;
    maps["a"] = {"vertices", std::vector<float>(10, 0.5f), "", 1};
    maps["b"] = {"texture", {}, "", 1};
    maps["c"] = {"texture", {}, "gone.png", 1};
    maps["d"] = {"texture", {}, "old.png", 1};
    maps["e"] = {"vertices", std::vector<float>(9, 0.5f), "", 1};
    maps["kept"] = {"vertices", std::vector<float>(3, 0.5f), "", 1};
    const ScalpMaps before = maps;
    std::vector<std::string> messages;
    const std::vector<std::string> carried =
        transferScalpMaps(maps, {"kept"}, *old, *moved, BoundsFit{}, options, &messages);
    EXPECT_EQ(carried, (std::vector<std::string>{"e"}));
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "map a was not projected: the map has 10 vertices' values and the old scalp 9 "
                  "vertices",
                  "map b was not projected: its image is missing (no file)",
                  "map c was not projected: its image is missing (" +
                      (folder / "gone.png").string() + ")",
                  "map d was not projected: nowhere to write its projected image"}));
    // A map that fails keeps its old contents in full, with nothing half replaced.
    for (const char* name : {"a", "b", "c", "d", "kept"})
        EXPECT_EQ(maps[name], before.at(name)) << name;
    EXPECT_EQ(maps["e"].values.size(), 16u);
    // By now "e" holds 16 values for the 4 x 4 new vertices and no longer fits the old scalp. With
    // null messages, such failures are dropped without an exception.
    EXPECT_NO_THROW(transferScalpMaps(maps, {}, *old, *moved, BoundsFit{}, options, nullptr));
}

} // namespace
} // namespace velloran
