/*
 * Builds a groom that uses maps, sculpt edits and a compound together, and runs commands against
 * it from a table of cases. The groom is made in memory, saved and opened again, so commands meet
 * a document that came from a file. For each case a snapshot taken before the command is the
 * reference: a refusal must match it in full, while a success is measured by the undo steps it
 * adds.
 */
#include "foxGroom.h"

#include "refusalProbe.h"

#include "file/writeGroomFile.h"
#include "guides/SculptEdits.h"
#include "images/writePng.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace velloran::app::documenttest {

namespace fs = std::filesystem;
using nlohmann::json;

// n must be at least 2, since the UVs divide by n - 1. For n = 4 this gives 16 vertices, 9 cells,
// 18 triangles and 54 corner UVs.
std::shared_ptr<ScalpMesh> gridScalp(int n, float side) {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Uv> vertexUvs;
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column) {
            const float u = static_cast<float>(column) / static_cast<float>(n - 1);
            const float v = static_cast<float>(row) / static_cast<float>(n - 1);
            points.push_back({side * u, 0.0f, side * v});
            vertexUvs.push_back({u, v});
        }
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> uvs;
    // Corner UVs are stored three per triangle, in the order of the triangles, so this must run
    // for each vertex right as its triangle is added.
    const auto corner = [&](int32_t vertex) {
        uvs.push_back(vertexUvs[static_cast<std::size_t>(vertex)]);
    };
    for (int row = 0; row + 1 < n; ++row)
        for (int column = 0; column + 1 < n; ++column) {
            // In row 1, column 2 of a 4 x 4 grid, a = 6, b = 7, c = 11 and d = 10. Both triangles
            // share the diagonal a-c and wind so that their normals point along +y, the side on
            // which the guides stand.
            const int32_t a = row * n + column;
            const int32_t b = a + 1;
            const int32_t c = a + n + 1;
            const int32_t d = a + n;
            for (const ScalpMesh::Triangle& triangle :
                 {ScalpMesh::Triangle{a, c, b}, ScalpMesh::Triangle{a, d, c}}) {
                triangles.push_back(triangle);
                for (int32_t vertex : triangle)
                    corner(vertex);
            }
        }
    auto scalp = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
    scalp->setCornerUvs(std::move(uvs));
    return scalp;
}

// Sized for the 16 vertices of the 4 x 4 grid, so it fits no other scalp. Neighbouring vertices
// differ: vertex 3 gets 0.75, 1, 0 and 0.25.
std::vector<float> foxTintValues() {
    std::vector<float> values;
    for (int vertex = 0; vertex < 16; ++vertex)
        for (int channel = 0; channel < 4; ++channel)
            values.push_back(static_cast<float>((vertex + channel) % 5) / 4.0f);
    return values;
}

std::unique_ptr<GroomDocument> openFoxGroom(const TemporaryFolder& folder,
                                            const std::string& image) {
    // The graph below names this node type, so it is registered before any document is made.
    registerRefusalProbe();
    std::unique_ptr<GroomDocument> made = GroomDocument::fromMesh(gridScalp(4), "fox.obj");
    GroomSession& session = made->session();
    fs::create_directories(folder.file("masks/fox"));
    // One byte for each of the 4 x 4 single-channel pixels. The map names the image relative to
    // the folder in which fox.groom is saved.
    writePngFile(folder.file("masks/fox/" + image), 4, 4, 1, std::vector<uint8_t>(16, 100));
    ScalpMaps maps;
    maps["density"] = ScalpMap{"texture", {}, "masks/fox/" + image, 1};
    maps["tint"] = ScalpMap{"vertices", foxTintValues(), "", 4};
    session.setScalpMaps(std::move(maps));
    session.setGuideData(primaryGuidesText({{"g", 0.5f}}));
    // The edits are keyed by guide id and stored under the names of the two Sculpt nodes added
    // below; the names must stay the same in both places.
    SculptEdits one{{{1, {SculptKey{0.5f, 0.1f, 0.0f, 1.0f}}}}};
    SculptEdits two{
        {{2, {SculptKey{0.5f, 0.2f, 0.0f, 1.0f}}}, {3, {SculptKey{1.0f, 0.0f, 0.1f, 1.0f}}}}};
    session.setSculptData(SculptEdits::toJson({{"sculptA", one}, {"sculptB", two}}));

    json& graph = made->graphJson;
    json& nodes = graph["nodes"];
    // The assignment replaces the node's whole parameter object, dropping whatever the default
    // graph had set there.
    for (json& node : nodes)
        if (node["name"] == "interpolate")
            node["params"] = {{"regionMap", "density"}, {"regionChannel", "region"}};
    nodes.push_back({{"name", "sculptA"}, {"type", "Sculpt"}});
    nodes.push_back({{"name", "sculptB"}, {"type", "Sculpt"}});
    nodes.push_back({{"name", "mask"}, {"type", "Map"}, {"params", {{"name", "density"}}}});
    // A graph of its own inside the compound's definition, so that "density" is also named one
    // level down, where a look at the outer nodes alone would miss it.
    json inner = {
        {"version", 1},
        {"nodes", {{{"name", "inner"}, {"type", "Map"}, {"params", {{"name", "density"}}}}}},
        {"connections", json::array()},
        {"output", "inner"}};
    nodes.push_back({{"name", "group"},
                     {"type", "Compound"},
                     {"params", {{"definition", {{"graph", std::move(inner)}}}}}});
    nodes.push_back({{"name", "probe"}, {"type", "RefusalProbe"}, {"params", {{"level", 0.5}}}});
    // A fatal assertion cannot be used in a function that returns a value, so a refusal is
    // reported and the building goes on.
    if (std::string refused = made->applyGraph(); !refused.empty())
        ADD_FAILURE() << "the fox graph: " << refused;
    writeGroomFile(folder.file("fox.groom"), made->currentFile());
    std::unique_ptr<GroomDocument> opened = GroomDocument::open(folder.file("fox.groom"));
    // Opened, the session holds the file's text; after any graph edit, or a refused one, it
    // holds the document's. Handed over now, a refusal must leave every section as it is.
    if (std::string refused = opened->applyGraph(); !refused.empty())
        ADD_FAILURE() << "the opened fox graph: " << refused;
    return opened;
}

// An entry reads like "masks/fox/density.png 75". The list is sorted because directory iteration
// has no fixed order, and a folder without masks gives an empty list instead of an exception.
std::vector<std::string> masksFiles(const TemporaryFolder& folder) {
    std::vector<std::string> files;
    const fs::path root(folder.file(""));
    std::error_code ignored;
    if (!fs::exists(root / "masks", ignored))
        return files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / "masks"))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), root).generic_string() + " " +
                            std::to_string(entry.file_size()));
    std::sort(files.begin(), files.end());
    return files;
}

FoxSnapshot snapshotOf(GroomDocument& document, const TemporaryFolder& folder) {
    return {stateOf(document), document.session().scalpMaps(), document.maps(), masksFiles(folder)};
}

// The checks are not fatal, so one run reports the document, the maps, the rows and the files that
// differ together.
void expectSnapshot(GroomDocument& document, const TemporaryFolder& folder,
                    const FoxSnapshot& expected) {
    expectState(document, expected.state);
    EXPECT_TRUE(document.session().scalpMaps() == expected.maps) << "the map set changed";
    EXPECT_TRUE(document.maps() == expected.rows) << "the map rows changed";
    EXPECT_EQ(masksFiles(folder), expected.files);
}

// A case takes one of three ways: a message means a refusal, no message and no label means a
// success without an undo step, and a label means exactly one new step. Each case gets its own
// folder and groom, so the order of the table does not matter.
void expectFoxCases(const std::vector<FoxCase>& cases) {
    for (const FoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        std::unique_ptr<GroomDocument> document = openFoxGroom(folder, c.image);
        if (c.prepare)
            c.prepare(*document, folder);
        // Cleared after prepare, which may itself edit the document, and before the snapshot, so
        // that a change of the flag comes from the command.
        document->modified = false;
        const FoxSnapshot before = snapshotOf(*document, folder);
        EXPECT_EQ(c.run(*document), c.message);
        if (!c.message.empty()) {
            expectSnapshot(*document, folder, before);
            continue;
        }
        if (c.label.empty()) {
            EXPECT_EQ(document->undoSteps().size(), before.state.undoLabels.size());
            EXPECT_EQ(document->undoPosition(), before.state.undoPosition);
            EXPECT_EQ(document->modified, c.modifies);
            continue;
        }
        // With 2 steps before the command, 3 are expected afterwards and the position is 3, at the
        // end of the list.
        EXPECT_EQ(document->undoSteps().size(), before.state.undoLabels.size() + 1);
        EXPECT_EQ(document->undoPosition(), document->undoSteps().size());
        EXPECT_EQ(document->undoText(), "Undo " + c.label);
        EXPECT_TRUE(document->modified);
    }
}

} // namespace velloran::app::documenttest
