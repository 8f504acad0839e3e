/*
 * Checks scalpDisplayMap, which turns a named scalp map into values per vertex for display. A
 * texture map is sampled at each vertex's UV, from the painted preview if the session has one and
 * otherwise from the image file; a map that already has vertex values is given as it is. The
 * document keeps the last sampled result, so the tests compare the values pointers to see whether
 * a call sampled again. They change the image, preview, scalp, UVs and channel count one at a
 * time, and cover seams, UVs that are not finite, and maps with nothing to show.
 */
#include "app/document/GroomDocument.h"

#include "foxGroom.h"
#include "images/Texture.h"
#include "images/loadTexture.h"
#include "images/writePng.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "session/TexturePreview.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace velloran::app {
namespace {

using namespace documenttest;

// Only the name is set: source, channels and values in the answer come from the document.
ScalpMapLayer displayRequest(const std::string& name) {
    ScalpMapLayer request;
    request.name = name;
    return request;
}

// The 4 x 4 RGBA image whose texel i has the bytes 10 i + 3, 250 - 9 i, 7 i, 200 + 3 i.
void writeColorImage(const std::string& path) {
    // The largest i is 15, which gives 153, 115, 105 and 245. All values fit in a byte, so the
    // cast below loses nothing.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 16; ++i)
        for (int value : {10 * i + 3, 250 - 9 * i, 7 * i, 200 + 3 * i})
            bytes.push_back(static_cast<uint8_t>(value));
    writePngFile(path, 4, 4, 4, bytes);
}

// A new groom on the scalp with the texture maps "gray" (1 channel) and "color" (4) of the image.
std::unique_ptr<GroomDocument> texturedGroom(std::shared_ptr<ScalpMesh> scalp,
                                             const std::string& image) {
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(std::move(scalp), "s.obj");
    // The map "tint" already has vertex values, nine of them, which fits the grid of 3 x 3
    // vertices. It is the counterpart that needs no sampling.
    document->session().setScalpMaps(
        {{"gray", ScalpMap{"texture", {}, image, 1}},
         {"color", ScalpMap{"texture", {}, image, 4}},
         {"tint", ScalpMap{"vertices", std::vector<float>(9, 0.5f), "", 1}}});
    return document;
}

// Each vertex's UV where every corner of the vertex has the same one.
std::vector<ScalpMesh::Uv> vertexUvs(const ScalpMesh& scalp) {
    // Corner c of triangle t is at 3 t + c. A later corner overwrites an earlier one, so the
    // result is right only for a mesh without seams, and a vertex in no triangle keeps a zero UV.
    std::vector<ScalpMesh::Uv> uvs(scalp.points().size());
    for (std::size_t t = 0; t < scalp.triangles().size(); ++t)
        for (std::size_t c = 0; c < 3; ++c)
            uvs[static_cast<std::size_t>(scalp.triangles()[t][c])] = scalp.cornerUvs()[3 * t + c];
    return uvs;
}

TEST(GroomDocumentDisplayMap, ALoadedTextureIsSampledAtEveryVertex) {
    TemporaryFolder folder;
    const std::string image = folder.file("color.png");
    writeColorImage(image);
    std::unique_ptr<GroomDocument> document = texturedGroom(gridScalp(3), image);
    const std::shared_ptr<const Texture> texture = loadTexture(image);
    // The first grid was handed to the document, so an equal one is built to read the UVs from.
    const std::vector<ScalpMesh::Uv> uvs = vertexUvs(*gridScalp(3));

    const ScalpMapLayer gray = document->scalpDisplayMap(displayRequest("gray"), "rgb");
    // The answer is no longer a texture: path and texture are empty and the values carry all there
    // is to draw.
    EXPECT_EQ(gray.source, "vertices");
    EXPECT_EQ(gray.channels, 1);
    EXPECT_EQ(gray.path, "");
    EXPECT_EQ(gray.texture, nullptr);
    ASSERT_NE(gray.values, nullptr);
    ASSERT_EQ(gray.values->size(), 9u);
    for (std::size_t v = 0; v < 9; ++v) {
        // A map with one channel gets a weighted sum of red, green and blue. The weights add up to
        // 1, so a white texel stays 1; alpha is not used. The comparison allows for rounding in
        // the sum.
        const std::array<float, 4> rgba = texture->sample(uvs[v][0], uvs[v][1]);
        EXPECT_FLOAT_EQ((*gray.values)[v],
                        0.2126f * rgba[0] + 0.7152f * rgba[1] + 0.0722f * rgba[2])
            << v;
    }
    EXPECT_EQ(document->scalpDisplayMap(displayRequest("gray"), "rgb").values, gray.values)
        << "the second call shares the first one's values";

    // Four channels give 4 x 9 = 36 values, those of vertex v starting at 4 v. The requested
    // channel "g" is passed on in the answer and does not reduce the values to green.
    const ScalpMapLayer color = document->scalpDisplayMap(displayRequest("color"), "g");
    EXPECT_EQ(color.channels, 4);
    EXPECT_EQ(color.channel, "g");
    ASSERT_EQ(color.values->size(), 36u);
    for (std::size_t v = 0; v < 9; ++v) {
        const std::array<float, 4> rgba = texture->sample(uvs[v][0], uvs[v][1]);
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_EQ((*color.values)[4 * v + c], rgba[c]) << v << " " << c;
    }
    EXPECT_NE(document->scalpDisplayMap(displayRequest("gray"), "rgb").values, gray.values)
        << "one entry: another map samples again";

    // These values must come back unchanged, with no image involved.
    const ScalpMapLayer tint = document->scalpDisplayMap(displayRequest("tint"), "rgb");
    EXPECT_EQ(tint.source, "vertices");
    ASSERT_NE(tint.values, nullptr);
    EXPECT_EQ(*tint.values, std::vector<float>(9, 0.5f));
}

// The 4 x 4 preview whose texel i holds i, 2 i, 3 i + 1 and 0.5: floats taken as they are.
std::shared_ptr<TexturePreview> countingPreview() {
    // Texel 5, for example, holds 5, 10, 16 and 0.5. Most values lie above 1, so clamping or a
    // conversion to bytes would show.
    auto preview = std::make_shared<TexturePreview>();
    preview->width = 4;
    preview->height = 4;
    for (int i = 0; i < 16; ++i)
        for (float value : {1.0f * i, 2.0f * i, 3.0f * i + 1.0f, 0.5f})
            preview->rgba.push_back(value);
    return preview;
}

// The texel of the 4 x 4 preview at floor(4 u), floor(4 v), clamped.
std::size_t previewTexel(float u, float v) {
    const auto along = [](float t) {
        // The clamp matters at t = 1, where 4 t is 4, one past the last column or row. Coordinates
        // must not be negative, since the result is unsigned.
        return std::min<std::size_t>(static_cast<std::size_t>(4 * t), 3);
    };
    // Rows follow v and columns follow u: u = 0.9 and v = 0 give column 3 of row 0, texel 3.
    return along(v) * 4 + along(u);
}

TEST(GroomDocumentDisplayMap, ThePaintedPreviewGivesItsTexelsAsTheyAre) {
    TemporaryFolder folder;
    writeColorImage(folder.file("color.png"));
    std::unique_ptr<GroomDocument> document = texturedGroom(gridScalp(3), folder.file("color.png"));
    std::shared_ptr<TexturePreview> preview = countingPreview();
    // The map still has its image path, and the file exists, yet the painted preview goes first.
    document->session().setPaintedTexture("gray", preview);
    const std::vector<ScalpMesh::Uv> uvs = vertexUvs(*gridScalp(3));

    const ScalpMapLayer gray = document->scalpDisplayMap(displayRequest("gray"), "rgb");
    ASSERT_EQ(gray.values->size(), 9u);
    for (std::size_t v = 0; v < 9; ++v) {
        const float i = static_cast<float>(previewTexel(uvs[v][0], uvs[v][1]));
        // The gray of a preview is the plain mean of its three colors, unlike the weighted sum for
        // a loaded image. Texel 5 gives (5 + 10 + 16) / 3 = 10.33.
        EXPECT_FLOAT_EQ((*gray.values)[v], (i + 2 * i + 3 * i + 1) / 3) << v;
    }

    // A repaint samples again; a preview shorter than its size leaves the texels past its data 0.
    auto cut = std::make_shared<TexturePreview>(*preview);
    // Thirty-two floats are eight texels, the first two rows. Width and height still say 4 x 4, so
    // texels 8 to 15 have no data behind them.
    cut->rgba.resize(4 * 8);
    document->session().setPaintedTexture("gray", cut);
    const ScalpMapLayer repainted = document->scalpDisplayMap(displayRequest("gray"), "rgb");
    EXPECT_NE(repainted.values, gray.values);
    for (std::size_t v = 0; v < 9; ++v) {
        const std::size_t texel = previewTexel(uvs[v][0], uvs[v][1]);
        // The gray of texel i is 2 i + 1/3, which is above zero even for texel 0. A zero can
        // therefore only come from a texel past the data.
        EXPECT_EQ((*repainted.values)[v] == 0.0f, texel >= 8) << v;
    }

    // With four channels no mean is taken: each vertex gets all four floats of its texel, alpha
    // included.
    document->session().setPaintedTexture("color", preview);
    const ScalpMapLayer color = document->scalpDisplayMap(displayRequest("color"), "rgb");
    ASSERT_EQ(color.values->size(), 36u);
    for (std::size_t v = 0; v < 9; ++v) {
        const std::size_t texel = previewTexel(uvs[v][0], uvs[v][1]);
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_EQ((*color.values)[4 * v + c], preview->rgba[4 * texel + c]) << v << " " << c;
    }
}

TEST(GroomDocumentDisplayMap, ASeamVertexTakesItsFirstCornersUv) {
    // The unit square whose vertices 0 and 2 have another UV in the second triangle.
    auto scalp =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
                                    std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    // One UV for each corner in triangle order. Vertex 0 has (0, 0) and then (0.6, 0.6), vertex 2
    // has (0.9, 0.9) and then (0.3, 0.3). If the last corner won, they would take texels 10 and 5.
    scalp->setCornerUvs(
        {{0.0f, 0.0f}, {0.9f, 0.9f}, {0.9f, 0.0f}, {0.6f, 0.6f}, {0.0f, 0.9f}, {0.3f, 0.3f}});
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(scalp, "seam.obj");
    // The image is not needed, as the preview set on the next line supplies the texels.
    document->session().setScalpMaps({{"m", ScalpMap{"texture", {}, "none.png", 4}}});
    document->session().setPaintedTexture("m", countingPreview());
    const ScalpMapLayer layer = document->scalpDisplayMap(displayRequest("m"), "rgb");
    ASSERT_EQ(layer.values->size(), 16u);
    // In vertex order these are texels 0, 3, 15 and 12, so the blue values are 1, 10, 46 and 37.
    const std::size_t expected[] = {previewTexel(0.0f, 0.0f), previewTexel(0.9f, 0.0f),
                                    previewTexel(0.9f, 0.9f), previewTexel(0.0f, 0.9f)};
    // Blue is 3 i + 1 at texel i: never 0, so every vertex shows which texel it took.
    for (std::size_t v = 0; v < 4; ++v)
        EXPECT_EQ((*layer.values)[4 * v + 2], 3.0f * static_cast<float>(expected[v]) + 1.0f) << v;
}

TEST(GroomDocumentDisplayMap, AUvThatIsNotFiniteLeavesItsVertexZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    auto scalp =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
                                    std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    // Vertex 1 has an infinite v. Vertex 2 has NaN in its first corner and a finite UV in its
    // second, which must not stand in for the first. Vertices 0 and 3 are finite.
    scalp->setCornerUvs(
        {{0.5f, 0.5f}, {nan, 0.5f}, {0.5f, infinity}, {0.5f, 0.5f}, {0.75f, 0.75f}, {0.5f, 0.5f}});
    TemporaryFolder folder;
    writeColorImage(folder.file("color.png"));
    std::unique_ptr<GroomDocument> document = texturedGroom(scalp, folder.file("color.png"));
    // Asked for before the preview is set, so this one reads the image and the next one the
    // preview: both ways of sampling have to skip such UVs.
    const ScalpMapLayer loaded = document->scalpDisplayMap(displayRequest("color"), "rgb");
    document->session().setPaintedTexture("color", countingPreview());
    const ScalpMapLayer painted = document->scalpDisplayMap(displayRequest("color"), "rgb");
    for (const ScalpMapLayer* layer : {&loaded, &painted}) {
        ASSERT_EQ(layer->values->size(), 16u);
        for (std::size_t v = 0; v < 4; ++v) {
            const bool finite = v == 0 || v == 3;
            // Alpha is above zero in every texel of both sources, from 200 up in the image and 0.5
            // in the preview, so a zero shows that the vertex was not sampled.
            EXPECT_EQ((*layer->values)[4 * v + 3] != 0.0f, finite) << v;
        }
    }
}

TEST(GroomDocumentDisplayMap, ANewImageScalpOrChannelCountSamplesAgain) {
    TemporaryFolder folder;
    const std::string image = folder.file("color.png");
    writeColorImage(image);
    std::unique_ptr<GroomDocument> document = texturedGroom(gridScalp(3), image);
    GroomSession& session = document->session();
    // The request stays the same throughout. A new values pointer can then only come from the
    // change made just before the call.
    const auto sample = [&] { return document->scalpDisplayMap(displayRequest("gray"), "rgb"); };
    const ScalpMapLayer first = sample();
    ASSERT_EQ(sample().values, first.values);

    // Another file at the path: a 2 x 2 image of another size.
    writePngFile(image, 2, 2, 1, {0, 0, 0, 0});
    const ScalpMapLayer newFile = sample();
    EXPECT_NE(newFile.values, first.values);
    EXPECT_EQ(*newFile.values, std::vector<float>(9, 0.0f));

    // Another surface: the grid's UVs mirrored.
    std::shared_ptr<ScalpMesh> mirrored = gridScalp(3);
    std::vector<ScalpMesh::Uv> uvs = mirrored->cornerUvs();
    for (ScalpMesh::Uv& uv : uvs)
        uv = {1.0f - uv[0], uv[1]};
    mirrored->setCornerUvs(std::move(uvs));
    session.setScalp(mirrored);
    EXPECT_NE(sample().values, newFile.values);
    // This call and the next one must agree: after one new sampling the result is kept again.
    const ScalpMapLayer onMirror = sample();
    EXPECT_EQ(sample().values, onMirror.values);

    ScalpMaps maps = session.scalpMaps();
    // Image, scalp and name stay as they are and only the count goes from 1 to 4, which turns 9
    // values into 36.
    maps.at("gray").channels = 4;
    session.setScalpMaps(std::move(maps));
    const ScalpMapLayer four = sample();
    EXPECT_NE(four.values, onMirror.values);
    EXPECT_EQ(four.values->size(), 36u);
}

TEST(GroomDocumentDisplayMap, NewUvsAreReadAgainAndANewPoseKeepsThem) {
    TemporaryFolder folder;
    const std::string image = folder.file("color.png");
    writeColorImage(image);
    std::unique_ptr<GroomDocument> document = texturedGroom(gridScalp(3), image);
    GroomSession& session = document->session();
    const std::shared_ptr<const Texture> texture = loadTexture(image);
    // Works out the expected values from the UVs of the mesh it is given, so values sampled at the
    // UVs of an earlier scalp would fail. The ASSERT leaves only this lambda; the test goes on
    // with the next mesh.
    const auto expectSampledAt = [&](const ScalpMesh& scalp, const char* what) {
        const std::vector<ScalpMesh::Uv> uvs = vertexUvs(scalp);
        const ScalpMapLayer color = document->scalpDisplayMap(displayRequest("color"), "rgb");
        ASSERT_EQ(color.values->size(), 36u) << what;
        for (std::size_t v = 0; v < 9; ++v) {
            const std::array<float, 4> rgba = texture->sample(uvs[v][0], uvs[v][1]);
            for (std::size_t c = 0; c < 4; ++c)
                EXPECT_EQ((*color.values)[4 * v + c], rgba[c]) << what << " " << v << " " << c;
        }
    };
    // The first call lets the document read the grid's UVs, which the later calls must not use
    // once they are out of date.
    expectSampledAt(*gridScalp(3), "the grid");

    // The same triangles and points, the UVs mirrored.
    std::shared_ptr<ScalpMesh> mirrored = gridScalp(3);
    std::vector<ScalpMesh::Uv> uvs = mirrored->cornerUvs();
    for (ScalpMesh::Uv& uv : uvs)
        uv = {1.0f - uv[0], uv[1]};
    mirrored->setCornerUvs(std::move(uvs));
    session.setScalp(mirrored);
    // Only the UVs differ from the grid: comparing points and triangles alone would not reveal the
    // change.
    expectSampledAt(*mirrored, "the mirrored UVs");

    // The mirrored scalp lifted: another surface with the same corners.
    std::vector<Vec3f> lifted = mirrored->points();
    for (Vec3f& point : lifted)
        point.z += 1.0f;
    auto posed = std::make_shared<ScalpMesh>(mirrored->withPoints(std::move(lifted)));
    // Makes sure that the lifted scalp does count as another surface; otherwise the last check
    // would prove nothing.
    ASSERT_NE(posed->surfaceKey(), mirrored->surfaceKey());
    session.setScalp(posed);
    // The mirrored UVs must still be in use: a new pose changes the points but neither loses the
    // UVs nor brings the grid's first ones back.
    expectSampledAt(*posed, "the lifted scalp");
}

TEST(GroomDocumentDisplayMap, NoUvsOrNoImageShowNothing) {
    TemporaryFolder folder;
    writeColorImage(folder.file("color.png"));
    std::shared_ptr<ScalpMesh> bare = gridScalp(3);
    // The image exists here, so the lack of UVs is the only reason for an empty answer.
    bare->setCornerUvs({});
    std::unique_ptr<GroomDocument> noUvs = texturedGroom(bare, folder.file("color.png"));
    EXPECT_EQ(noUvs->scalpDisplayMap(displayRequest("gray"), "rgb").source, "");

    // The other way round: the UVs are there but the file is not. An empty source and null values
    // tell the caller that there is nothing to draw.
    std::unique_ptr<GroomDocument> noImage = texturedGroom(gridScalp(3), folder.file("none.png"));
    const ScalpMapLayer missing = noImage->scalpDisplayMap(displayRequest("gray"), "rgb");
    EXPECT_EQ(missing.source, "");
    EXPECT_EQ(missing.values, nullptr);
    // A name that no map has gives the same empty answer and no error.
    EXPECT_EQ(noImage->scalpDisplayMap(displayRequest("nothing"), "rgb").source, "");
}

} // namespace
} // namespace velloran::app
