/*
 * Checks when a document gives out a paint for a texture map and how that paint reaches the disk.
 * The tests put maps straight into the session, so they can name an image of another type or one
 * that does not exist yet. Refusals arrive as exceptions, which paintRefusal turns into text.
 */
#include "app/document/GroomDocument.h"

#include "foxGroom.h"
#include "images/TexturePaint.h"
#include "images/decodeImage.h"
#include "images/writePng.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velloran::app {
namespace {

using namespace documenttest;

// The message paintTexture throws for the map, empty when it gives a paint.
std::string paintRefusal(GroomDocument& document, const std::string& map) {
    try {
        // A null paint gets a text of its own, so that it is not taken for success.
        return document.paintTexture(map, 1, 8) ? std::string() : std::string("no paint");
    } catch (const std::exception& error) {
        return error.what();
    }
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size is compared first, since the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(GroomDocumentTextures, OnlyAPngOfATextureMapOnAScalpWithUvsIsPainted) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    EXPECT_EQ(paintRefusal(*document, "tint"), "this groom has no texture map named tint");
    EXPECT_EQ(paintRefusal(*document, "g"), "this groom has no texture map named g");
    ScalpMaps maps = document->session().scalpMaps();
    maps["photo"] = ScalpMap{"texture", {}, "masks/fox/photo.JPG", 1};
    document->session().setScalpMaps(std::move(maps));
    const std::string jpeg = paintRefusal(*document, "photo");
    EXPECT_EQ(jpeg.rfind(folder.file("masks/fox/photo.JPG") + " is not a PNG", 0), 0u) << jpeg;
    EXPECT_TRUE(endsWith(jpeg, "which paints a PNG copy")) << jpeg;
    EXPECT_EQ(paintRefusal(*document, "density"), "");

    std::shared_ptr<ScalpMesh> bare = gridScalp(4);
    // The UVs go before the document is made from the mesh.
    bare->setCornerUvs({});
    std::unique_ptr<GroomDocument> noUvs = GroomDocument::fromMesh(bare, "bare.obj");
    // A real PNG under a full path, so that the missing UVs are the one reason left to refuse.
    writePngFile(folder.file("bare.png"), 2, 2, 1, {1, 2, 3, 4});
    noUvs->session().setScalpMaps({{"m", ScalpMap{"texture", {}, folder.file("bare.png"), 1}}});
    EXPECT_EQ(paintRefusal(*noUvs, "m"), "the scalp has no UVs to paint a texture map on");
}

TEST(GroomDocumentTextures, ASavedPaintIsReadBackAndStaysTheOneKept) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    ScalpMaps maps = document->session().scalpMaps();
    maps["fresh"] = ScalpMap{"texture", {}, "masks/new/fresh.png", 1};
    document->session().setScalpMaps(std::move(maps));
    // No image yet: a blank paint of the asked side.
    std::shared_ptr<TexturePaint> paint = document->paintTexture("fresh", 1, 8);
    ASSERT_TRUE(paint);
    // Asking for a paint creates nothing on disk; saveTexture makes the folder as well as the
    // image.
    ASSERT_FALSE(std::filesystem::exists(folder.file("masks/new")));
    document->saveTexture("fresh");
    std::unique_ptr<Texture::Image> image = decodeImage(folder.file("masks/new/fresh.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, paint->width());
    EXPECT_EQ(image->height, paint->height());
    EXPECT_EQ(document->paintTexture("fresh", 1, 8), paint) << "the file just written is current";
}

} // namespace
} // namespace velloran::app
