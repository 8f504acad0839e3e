/*
 * Checks the two callbacks a document lends to the transfer of scalp maps: one turns an image
 * reference into a path, the other writes the projected image. The target is a copy of the same
 * scalp, so the tests are about names and files rather than projected values. A map that cannot be
 * carried over is reported in the notes.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"
#include "fields/transferScalpMaps.h"
#include "file/writeGroomFile.h"
#include "images/writePng.h"
#include "mesh/BoundsFit.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velloran::app {
namespace {

using namespace documenttest;
namespace fs = std::filesystem;

// The test groom saved as fox.groom with the texture map "paint" on masks/fox/paint.png.
std::unique_ptr<GroomDocument> openFox(const TemporaryFolder& folder) {
    GroomFile file = testGroom(folder);
    // The reference is relative to the folder of the groom file, and the image has to lie there
    // under the same path.
    file.maps["paint"] = MapCatalogEntry{"texture", "masks/fox/paint.png", 1};
    fs::create_directories(folder.file("masks/fox"));
    writePngFile(folder.file("masks/fox/paint.png"), 2, 2, 1, {10, 20, 30, 40});
    writeGroomFile(folder.file("fox.groom"), file);
    return GroomDocument::open(folder.file("fox.groom"));
}

// The document's maps carried onto a copy of its scalp through its two callbacks.
ScalpMaps transferred(GroomDocument& document, ScalpMaps maps, std::vector<std::string>& notes) {
    // The maps come in by value and are changed in place, so the caller's own stay as they were
    // for comparison.
    const ScalpMesh& scalp = *document.session().groomScalp();
    transferScalpMaps(maps, {}, scalp, ScalpMesh(scalp), BoundsFit{},
                      {document.transferImageResolver(), document.transferImageWriter()}, &notes);
    return maps;
}

TEST(GroomDocumentTransferImages, ProjectedImagesTakeTheNextFreeName) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFox(folder);
    std::vector<std::string> notes;
    ScalpMaps maps = transferred(*document, document->session().scalpMaps(), notes);
    EXPECT_EQ(notes, std::vector<std::string>());
    EXPECT_EQ(maps.at("paint").texture, "masks/fox/paint_2.png");
    EXPECT_TRUE(fs::exists(folder.file("masks/fox/paint.png"))) << "the old image stays";
    EXPECT_TRUE(fs::exists(folder.file("masks/fox/paint_2.png")));
    // Starts from paint_2.png and gets paint_3.png: the number is counted on, not added a second
    // time.
    maps = transferred(*document, maps, notes);
    EXPECT_EQ(maps.at("paint").texture, "masks/fox/paint_3.png");
    EXPECT_EQ(notes, std::vector<std::string>());
}

TEST(GroomDocumentTransferImages, AGroomWithoutAFileHasNowhereToWrite) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    writePngFile(folder.file("paint.png"), 2, 2, 1, {10, 20, 30, 40});
    ScalpMaps maps;
    maps["paint"] = ScalpMap{"texture", {}, folder.file("paint.png"), 1};
    maps["gray"] = ScalpMap{"vertices", {0.1f, 0.2f, 0.3f, 0.4f}, "", 1};
    // Without a groom file there is no folder to write to, so the callback itself is empty.
    EXPECT_FALSE(document->transferImageWriter());
    std::vector<std::string> notes;
    const ScalpMaps moved = transferred(*document, maps, notes);
    EXPECT_EQ(notes, std::vector<std::string>{
                         "map paint was not projected: nowhere to write its projected image"});
    // The map that failed keeps its old image, while the vertex map needs none and still goes
    // across.
    EXPECT_EQ(moved.at("paint"), maps.at("paint"));
    EXPECT_EQ(moved.at("gray").values.size(), 4u);
}

TEST(GroomDocumentTransferImages, ReferencesResolveWithForwardSlashes) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFox(folder);
    // The doubled backslashes are single ones in the string, as a Windows path would have them.
    EXPECT_EQ(document->transferImageResolver()("masks\\fox\\paint.png"),
              folder.file("masks/fox/paint.png"));
}

} // namespace
} // namespace velloran::app
