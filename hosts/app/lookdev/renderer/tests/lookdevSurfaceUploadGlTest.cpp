/*
 * Prepares frames for small surfaces and checks what the renderer leaves in its records, textures
 * and uniform buffers. The tests follow one pattern: set up surfaces, run prepareFrame, look at
 * the records or read GPU data back, change something and prepare again. What must survive a
 * second frame is told from what must be rebuilt by QRhi's global resource ids, because a new
 * object may reuse the address of a freed one. Map files are written to a temporary folder that
 * belongs to the single test.
 */
#include "app/lookdev/renderer/lookdevSurfaceUpload.h"

#include "LookdevRendererTestAccess.h"
#include "app/lookdev/EnvironmentLighting.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/renderer/lookdevBlocks.h"
#include "app/lookdev/renderer/lookdevGpu.h"
#include "app/lookdev/renderer/maskTextures.h"
#include "app/lookdev/tests/surfaceMeshFixtures.h"
#include "app/render/tests/renderFixtures.h"
#include "lookdevUploadFixtures.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace velloran::app {
namespace {

// The height z sets grids apart, which lets the bounds be checked later.
std::shared_ptr<Surface> gridSurface(float z = 0.0f) {
    auto surface = std::make_shared<Surface>();
    surface->name = "grid";
    surface->mesh = surfacetest::flatGrid(2, 1.0f, z);
    return surface;
}

// A 32-bit uncompressed TGA of one colour, written by hand: Qt reads TGA but does not write it.
void writeTga(const QString& path, int width, int height) {
    // The header takes 18 bytes and stays zero where nothing is set. Sizes are stored low byte
    // first: a width of 6 gives 6 and 0, a width of 300 would give 44 and 1.
    QByteArray bytes(18, 0);
    bytes[2] = 2; // uncompressed true colour
    bytes[12] = char(width & 0xff);
    bytes[13] = char(width >> 8);
    bytes[14] = char(height & 0xff);
    bytes[15] = char(height >> 8);
    bytes[16] = 32;
    bytes[17] = 8; // alpha bits
    // The length is passed along, so the bytes are taken as data and not as a zero-terminated
    // string.
    for (int i = 0; i < width * height; ++i)
        bytes.append("\x30\x60\x90\xff", 4); // blue, green, red, alpha
    // Qt's reader takes only TrueVision 2.0 files, which end in this footer.
    bytes.append(QByteArray(8, 0));
    // The signature has 17 characters and counts its closing zero, hence 18. With the 8 zero bytes
    // before it the footer is 26 bytes long, so a 6 by 3 image makes a file of 18 + 72 + 26 = 116
    // bytes.
    bytes.append("TRUEVISION-XFILE.", 18);
    QFile file(path);
    // A failure here leaves writeTga but not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class LookdevSurfaceUploadGl : public BackEndTest {
protected:
    void SetUp() override {
        // The base class goes first, since the tests need the device it provides.
        BackEndTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // Writes a map of one colour and returns its path. A second call with the same name replaces
    // the file, which the test of rewritten maps relies on.
    std::string png(const char* name, QSize size) {
        QImage image(size, QImage::Format_RGBA8888);
        image.fill(QColor(200, 100, 50));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path.toStdString();
    }

    // Returns the renderer's live list, so its contents and order may differ after the next
    // prepareFrame.
    const std::vector<std::unique_ptr<SurfaceRecord>>& records(const LookdevRenderer& r) const {
        return r.resources().surfaceRecords;
    }

    // Reads the uniform buffer back from the device, so the checks see what was uploaded and not a
    // copy on the CPU. A readback of the wrong size fails and leaves the block zeroed instead of
    // copying past its end.
    lookdev::Material materialBlock(const SurfaceRecord& record) {
        lookdev::Material block{};
        const QByteArray bytes = readBackBuffer(rhi(), record.materialBuffer.get());
        EXPECT_EQ(bytes.size(), qsizetype(sizeof(block)));
        if (bytes.size() == qsizetype(sizeof(block)))
            std::memcpy(&block, bytes.constData(), sizeof(block));
        return block;
    }

    QTemporaryDir dir;
};

TEST_P(LookdevSurfaceUploadGl, SurfacesShareAMapFileUntilItIsRewritten) {
    const std::string albedo = png("albedo.png", QSize(8, 4));
    auto a = gridSurface();
    auto b = gridSurface(1.0f);
    a->material.albedoMap = albedo;
    b->material.albedoMap = albedo;
    LookdevRenderer renderer;
    renderer.setSurfaces({a, b});
    // The counter is not reset for a test, so later checks compare with this starting value.
    const uint64_t reads = textureFilesRead();
    prepareFrame(renderer, rhi());
    ASSERT_EQ(records(renderer).size(), 2u);
    QRhiTexture* shared = records(renderer)[0]->albedoMap;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(records(renderer)[1]->albedoMap, shared);
    // Two surfaces name the file, yet it is read once.
    EXPECT_EQ(textureFilesRead(), reads + 1);
    // The bytes as the file holds them: the shader decodes an albedo's sRGB.
    EXPECT_FALSE(shared->flags().testFlag(QRhiTexture::sRGB));
    // Bit 1 stands for the albedo map.
    EXPECT_EQ(records(renderer)[0]->textureFlags, 1);
    EXPECT_EQ(materialBlock(*records(renderer)[0]).cutout[1], 8.0f) << "the larger side";
    // The id is kept, not the pointer: the texture may be gone after the next load.
    const quint64 first = shared->globalResourceId();

    ASSERT_TRUE(QFile::remove(QString::fromStdString(albedo)));
    png("albedo.png", QSize(16, 4));
    // The same paths load again with the surfaces' next binding sets, as after new hair
    // volumes.
    for (const auto& record : records(renderer))
        record->mainBindings.reset();
    prepareFrame(renderer, rhi());
    QRhiTexture* reread = records(renderer)[0]->albedoMap;
    ASSERT_NE(reread, nullptr);
    EXPECT_NE(reread->globalResourceId(), first);
    EXPECT_EQ(reread->pixelSize(), QSize(16, 4));
    EXPECT_EQ(records(renderer)[1]->albedoMap, reread);
    // One more read for the new file, again shared by both surfaces.
    EXPECT_EQ(textureFilesRead(), reads + 2);
    EXPECT_EQ(materialBlock(*records(renderer)[1]).cutout[1], 16.0f);
    // The reread texture took the place of the old entry under the same key.
    EXPECT_EQ(renderer.resources().textureCache.count(surfaceTextureKey(albedo)), 1u);
}

TEST_P(LookdevSurfaceUploadGl, LargeTgaAndUnreadableMaps) {
    const int limit = rhi()->resourceLimit(QRhi::TextureSizeMax);
    auto wide = gridSurface();
    // One pixel wider than the device allows. With a limit of 16384, a map of 16385 by 2 has to
    // arrive as 16384 by 2.
    wide->material.albedoMap = png("wide.png", QSize(limit + 1, 2));
    auto targa = gridSurface();
    const QString tga = dir.filePath("albedo.tga");
    writeTga(tga, 6, 3);
    targa->material.albedoMap = tga.toStdString();
    auto broken = gridSurface();
    broken->material.normalMap = dir.filePath("missing.png").toStdString();
    LookdevRenderer renderer;
    renderer.setSurfaces({wide, targa, broken});
    // Capturing starts before the first prepareFrame, which is where the maps are read.
    CapturedMessages messages;
    prepareFrame(renderer, rhi());
    // The second frame would repeat the message if the failed read were tried again.
    prepareFrame(renderer, rhi());
    ASSERT_EQ(records(renderer).size(), 3u);
    ASSERT_NE(records(renderer)[0]->albedoMap, nullptr);
    EXPECT_EQ(records(renderer)[0]->albedoMap->pixelSize(), QSize(limit, 2));
    ASSERT_NE(records(renderer)[1]->albedoMap, nullptr) << "read through the TGA plug-in";
    EXPECT_EQ(records(renderer)[1]->albedoMap->pixelSize(), QSize(6, 3));
    // An unreadable map costs the surface its texture and flag, but not its record.
    EXPECT_EQ(records(renderer)[2]->normalMap, nullptr);
    EXPECT_EQ(records(renderer)[2]->textureFlags, 0);
    // The whole list is compared, so the map that was scaled down and the TGA must not have logged
    // anything.
    EXPECT_EQ(messages.ours(),
              QStringList{QString::fromStdString("Velloran: cannot read the texture " +
                                                 broken->material.normalMap)})
        << "once: the failure is cached";
}

TEST_P(LookdevSurfaceUploadGl, MaskFlagsAndTheDetailBit) {
    auto surface = gridSurface();
    surface->material.roughnessMap = png("roughness.png", QSize(4, 4));
    surface->material.occlusionMap = png("occlusion.png", QSize(4, 4));
    LookdevRenderer renderer;
    renderer.setSurfaces({surface});
    prepareFrame(renderer, rhi());
    ASSERT_EQ(records(renderer).size(), 1u);
    const SurfaceRecord& record = *records(renderer)[0];
    EXPECT_NE(record.maskMap, nullptr);
    // Roughness is bit 4 and occlusion bit 16. Both files end up in one mask texture but keep
    // separate flags.
    EXPECT_EQ(record.textureFlags, 4 | 16);
    EXPECT_EQ(materialBlock(record).flags[1], 20.0f);
    EXPECT_EQ(materialBlock(record).cutout[1], 0.0f) << "no albedo map";

    surface->material.normalMap = png("normal.png", QSize(2, 2));
    surface->material.detailScale = 3.0f;
    // The material was edited in place, so the renderer is told to look at its surfaces again.
    renderer.invalidateSurfaces();
    prepareFrame(renderer, rhi());
    EXPECT_EQ(records(renderer)[0]->textureFlags, 2 | 4 | 16);
    // The detail bit, 64, appears in the uploaded block but not in the record's own flags: 2 + 4 +
    // 16 = 22 there, 86 here.
    EXPECT_EQ(materialBlock(*records(renderer)[0]).flags[1], 22.0f + 64.0f);
}

TEST_P(LookdevSurfaceUploadGl, RecordsFollowTheSurfacesAndTheirRevisions) {
    auto a = gridSurface();
    auto b = gridSurface(2.0f);
    auto meshless = std::make_shared<Surface>();
    LookdevRenderer renderer;
    renderer.setSurfaces({a, meshless, b});
    prepareFrame(renderer, rhi());
    ASSERT_EQ(records(renderer).size(), 2u) << "none for the surface without a mesh";
    // The surface without a mesh is skipped, so b, third in the list, has the second record.
    const SurfaceRecord* recordB = records(renderer)[1].get();
    EXPECT_EQ(recordB->surface, b);
    // Two by two cells of two triangles each make 8 triangles, or 24 indices.
    EXPECT_EQ(recordB->indexCount, 8 * 3);
    ASSERT_NE(recordB->vertexBuffer, nullptr);
    const quint64 vertices = recordB->vertexBuffer->globalResourceId();
    const quint64 indices = recordB->indexBuffer->globalResourceId();
    EXPECT_EQ(recordB->materialBuffer->size(), 224u);

    b->material.baseColor = {0.1f, 0.2f, 0.3f};
    // b moves from the second place to the first. Its record has to move along with it, since
    // records belong to surfaces and not to positions.
    renderer.setSurfaces({b});
    prepareFrame(renderer, rhi());
    ASSERT_EQ(records(renderer).size(), 1u);
    EXPECT_EQ(records(renderer)[0].get(), recordB) << "the removed surface lost its record";
    // A new colour rewrites the material block and leaves the geometry buffers alone.
    EXPECT_EQ(recordB->vertexBuffer->globalResourceId(), vertices);
    EXPECT_EQ(recordB->indexBuffer->globalResourceId(), indices);
    const lookdev::Material block = materialBlock(*recordB);
    EXPECT_EQ(block.base[0], 0.1f);
    EXPECT_EQ(block.base[2], 0.3f);

    // The mesh itself is unchanged: a new revision number is enough to have the geometry uploaded
    // again.
    b->revision = 2;
    prepareFrame(renderer, rhi());
    EXPECT_NE(recordB->vertexBuffer->globalResourceId(), vertices);
    EXPECT_EQ(recordB->revision, 2u);

    LookdevRendererTestAccess state(renderer);
    EXPECT_TRUE(state.surfaceBounds().valid);
    EXPECT_EQ(state.surfaceBounds().max.z, 2.0f);
    renderer.setHair(std::make_shared<const StrandSet>(testkit::indexedStrands({3})), nullptr, 1,
                     {});
    prepareFrame(renderer, rhi());
    // The remaining grid lies flat at z = 2, inside the hair's range of 0 to 6, so both ends must
    // come from the hair.
    EXPECT_EQ(state.sceneBounds().min.z, 0.0f) << "the hair's lowest point";
    EXPECT_EQ(state.sceneBounds().max.z, 6.0f) << "the hair's highest point";
    EXPECT_EQ(state.sceneBounds().max.x, 2.0f);
}

TEST_P(LookdevSurfaceUploadGl, OnlyScreenSpaceSkinBuildsTheKernel) {
    auto skin = gridSurface();
    skin->material = surfaceMaterialPreset("skin");
    // The preset is skin, but mode 0 does not use the screen-space blur, so no kernel is built.
    skin->material.sssMode = 0;
    LookdevRenderer renderer;
    LookdevRendererTestAccess state(renderer);
    renderer.setSurfaces({skin});
    prepareFrame(renderer, rhi());
    EXPECT_TRUE(state.sssKernel().empty());

    // Edited in place with no call to setSurfaces: the next prepareFrame has to notice by itself.
    skin->material.sssMode = 1;
    skin->material.sssMeanFreePath = {0.5f, 0.0f, 0.25f};
    prepareFrame(renderer, rhi());
    EXPECT_EQ(state.sssKernel().size(), 31u);
    // The green mean free path of 0 is raised to 0.0001, so the radius stays above zero.
    const std::array<float, 3> radius{0.5f, 0.0001f, 0.25f};
    EXPECT_EQ(state.sssKernelRadius(), radius);
    // Of 31 taps, index 15 has 15 on either side, and its offset is exactly 0.
    EXPECT_EQ(state.sssKernel()[15][0], 0.0f) << "the centre tap";
}

TEST_P(LookdevSurfaceUploadGl, TheEnvironmentIsUploadedForANewKindOnly) {
    LookdevRenderer renderer;
    LookdevRendererTestAccess state(renderer);
    prepareFrame(renderer, rhi());
    EXPECT_FALSE(state.environmentDirty());
    EXPECT_EQ(state.environmentKind(), 1);
    EXPECT_EQ(state.environmentLights().size(), 8u);
    // The lights are ordered from strongest to weakest; equal neighbours are allowed.
    for (size_t i = 1; i < state.environmentLights().size(); ++i)
        EXPECT_GE(state.environmentLights()[i - 1].intensity,
                  state.environmentLights()[i].intensity);

    const EnvironmentImage image = makeEnvironmentImage(1, 128, 64);
    // The image has three floats per texel and the texture four, so an alpha of 1 is put after
    // each triple.
    const auto widened = [](const EnvironmentImage& e) {
        std::vector<float> texels;
        for (size_t k = 0; k < e.rgb.size(); k += 3)
            texels.insert(texels.end(), {e.rgb[k], e.rgb[k + 1], e.rgb[k + 2], 1.0f});
        return texels;
    };
    const LookdevResources& set = renderer.resources();
    EXPECT_EQ(readBackTexture(rhi(), set.environmentMap.get()),
              floatBytes(widened(image), 128 * 64 * 4));
    // Level n is filtered for a roughness of n / 5 and halves the size each time, from 128 by 64
    // down to 4 by 2. The sample count doubles from 64 and stops at 1024, so levels 4 and 5 both
    // use 1024.
    for (int level = 0; level <= 5; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        const int w = 128 >> level;
        const int h = 64 >> level;
        const std::vector<float> expected = widened(
            prefilterEnvironment(image, float(level) / 5.0f, w, h, std::min(64 << level, 1024)));
        EXPECT_EQ(readBackTexture(rhi(), set.envPrefiltered.get(), level),
                  floatBytes(expected, size_t(w) * h * 4));
    }

    // Setting a lighting marks the environment dirty when its kind differs, and the next
    // prepareFrame clears the mark.
    renderer.setLighting(lightingPreset("env"));
    EXPECT_FALSE(state.environmentDirty()) << "the same kind";
    renderer.setLighting(lightingPreset("daylight"));
    EXPECT_TRUE(state.environmentDirty());
    prepareFrame(renderer, rhi());
    EXPECT_EQ(state.environmentKind(), 2);
}

TEST_P(LookdevSurfaceUploadGl, LookupTexturesAreMadeOncePerSet) {
    LookdevRenderer renderer;
    prepareFrame(renderer, rhi());
    const LookdevResources& set = renderer.resources();
    expectTexture(set.brdfLut.get(), QRhiTexture::RGBA32F, QSize(64, 64), 1, "brdfLut");
    expectTexture(set.skinLut.get(), QRhiTexture::RGBA32F, QSize(128, 64), 1, "skinLut");
    expectTexture(set.defaultDetail.get(), QRhiTexture::RGBA8, QSize(256, 256), 1, "defaultDetail");
    expectTexture(set.defaultAlbedo.get(), QRhiTexture::RGBA8, QSize(1, 1), 1, "defaultAlbedo");
    expectTexture(set.defaultNormal.get(), QRhiTexture::RGBA8, QSize(1, 1), 1, "defaultNormal");
    EXPECT_EQ(readBackTexture(rhi(), set.defaultNormal.get()), QByteArray("\x80\x80\xff\xff", 4));
    EXPECT_EQ(readBackTexture(rhi(), set.defaultAlbedo.get()), QByteArray(4, char(255)));
    // The table is computed again on the CPU and compared byte for byte, so the upload must not
    // convert the floats.
    EXPECT_EQ(readBackTexture(rhi(), set.brdfLut.get()), floatBytes(brdfLutTexels(), 64 * 64 * 4));
    const quint64 brdf = set.brdfLut->globalResourceId();
    prepareFrame(renderer, rhi());
    // A second frame keeps the texture; after releaseResources a new one has to be made.
    EXPECT_EQ(set.brdfLut->globalResourceId(), brdf);
    renderer.releaseResources();
    prepareFrame(renderer, rhi());
    // The set is asked for again, not reached through the reference taken before the release.
    ASSERT_NE(renderer.resources().brdfLut, nullptr);
    EXPECT_NE(renderer.resources().brdfLut->globalResourceId(), brdf);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevSurfaceUploadGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
