// How frames, the scalp, props, the brush overlay and guide dots become pending work. Uploads
// run on Qt's Null back end, which keeps buffers without drawing.
#include "app/lookdev/Surface.h"
#include "app/render/OffscreenTarget.h"
#include "app/viewport/GroomRenderer.h"
#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "graph/StrandChanges.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "viewportFixtures.h"

#include <QtGui/private/qrhinull_p.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran::app {
namespace {

// Hands GroomRenderer frames, scalps, props, overlays and guide dots, then inspects the draw items
// they turn into. Setters only leave work behind, as pendingGeometry, pendingColors or cpuDirty;
// the next rendered frame turns it into buffers. Tests therefore call draw() between two setters
// whenever they need an item that is already uploaded. Releasing the resources or meeting another
// QRhi drops the buffers, and the following frame has to make them again from what the items still
// show.
std::shared_ptr<const StrandColors> redColors(std::shared_ptr<const StrandSet> strands) {
    auto colors = std::make_shared<StrandColors>();
    // Sized before the move on the next line, which leaves `strands` empty.
    colors->colors.assign(strands->strandCount(), Vec3f{1, 0, 0});
    colors->strands = std::move(strands);
    // The key is the same on every call, so two results differ as objects but not by key.
    colors->key = 3;
    return colors;
}

// The device is a member while the tests' renderers are locals, so a renderer and its buffers are
// gone before the QRhi that made them.
class GroomRendererDrawItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QRhiNullInitParams params;
        rhi_.reset(QRhi::create(QRhi::Null, &params));
        ASSERT_NE(rhi_, nullptr);
    }
    // One plain frame on the Null back end: what is pending is uploaded. (A look-dev frame draws
    // its own hair and surfaces instead of these items.)
    void draw(GroomRenderer& renderer) {
        // Look-dev stays off on this renderer after the call, also for later frames of the same
        // test.
        renderer.setLookdev(false);
        OffscreenTarget target(QSize(16, 16), rhi_.get(), 1);
        ASSERT_EQ(target.render(renderer, OrbitCamera(), false).frames, 1);
    }
    std::unique_ptr<QRhi> rhi_;
};

TEST_F(GroomRendererDrawItemsTest, AChangedLayerTakesItsGeometryOrLetsItsBuffersGo) {
    const auto strands = standingStrands({});
    const auto colors = redColors(strands);
    // What each row expects right after the second setDisplayFrame(), before any frame is drawn.
    // New lines wait while the old buffers are still there; an empty geometry hides the item and
    // frees its buffers; with keepPrevious the item is hidden too, but the buffers stay.
    const struct {
        const char* what;
        bool lines; // new lines, else an empty geometry
        bool keepPrevious;
        bool visible;
        bool pending;
        bool buffers; // the uploaded buffers are still there
    } cases[] = {
        {"new lines", true, false, true, true, true},
        {"an empty geometry", false, false, false, false, false},
        {"an empty geometry keeping the previous", false, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GroomRenderer renderer;
        // Lit lines without colours are uploaded first, so there are buffers to keep or lose, and
        // a kind that differs from the one the new lines bring.
        renderer.setDisplayFrame(layerFrame(1, linesGeometry(strands, nullptr, true, nullptr)));
        draw(renderer);
        ASSERT_GT(renderer.layerItem(1).indexCount, 0u);

        DisplayFrame frame = layerFrame(1, c.lines ? linesGeometry(strands, nullptr, false, colors)
                                                   : std::make_shared<const DisplayGeometry>());
        frame.layers[1].keepPrevious = c.keepPrevious;
        frame.layers[1].color = {0.5f, 0.25f, 1.0f, 1.0f};
        renderer.setDisplayFrame(frame);
        const DrawItem& item = renderer.layerItem(1);
        EXPECT_EQ(item.visible, c.visible);
        // The layer's colour is taken over in all three cases, even when the geometry is empty and
        // the item hidden.
        EXPECT_EQ(item.color, frame.layers[1].color);
        EXPECT_EQ(item.pendingGeometry != nullptr, c.pending);
        EXPECT_EQ(item.positions != nullptr, c.buffers);
        EXPECT_EQ(item.indexCount > 0, c.buffers);
        if (c.pending) {
            // Unlit lines with colours, so the kind has already moved on from that of the lit
            // lines uploaded before.
            EXPECT_EQ(item.kind, DrawKind::ColoredStrands);
        }
    }
}

TEST_F(GroomRendererDrawItemsTest, NewColoursWaitAloneAndNewGeometryDropsThem) {
    const auto strands = standingStrands({});
    GroomRenderer renderer;
    DisplayFrame colorsOnly =
        layerFrame(2, linesGeometry(strands, nullptr, false, redColors(strands)));
    renderer.setDisplayFrame(colorsOnly);
    draw(renderer);
    // Remembered by address: a change of colours alone must leave this very buffer in place.
    const QRhiBuffer* uploaded = renderer.layerItem(2).positions.get();
    ASSERT_NE(uploaded, nullptr);

    colorsOnly.layers[2].geometryChanged = false;
    colorsOnly.layers[2].colorsChanged = true;
    // Another object with equal contents and the same key. The pending colours are compared by
    // pointer below, so they must be the ones this frame carries.
    colorsOnly.layers[2].colors = redColors(strands);
    renderer.setDisplayFrame(colorsOnly);
    EXPECT_EQ(renderer.layerItem(2).pendingColors, colorsOnly.layers[2].colors);
    EXPECT_EQ(renderer.layerItem(2).pendingGeometry, nullptr);
    EXPECT_EQ(renderer.layerItem(2).positions.get(), uploaded);

    // Colours still waiting were meant for the lines now being replaced, so new geometry must drop
    // them. This frame brings none of its own, hence null.
    renderer.setDisplayFrame(layerFrame(2, linesGeometry(strands, nullptr, false, nullptr)));
    EXPECT_EQ(renderer.layerItem(2).pendingColors, nullptr);
    EXPECT_NE(renderer.layerItem(2).pendingGeometry, nullptr);
}

TEST_F(GroomRendererDrawItemsTest, TheKindFollowsWhatTheGeometryCarries) {
    const auto strands = standingStrands({});
    const auto colors = redColors(strands);
    // Geometry comes in two forms: a StrandLines object, as built here, or plain arrays, as built
    // by the next lambda. drawKindFor() has to sort both.
    const auto lines = [&](bool lit, bool colored) {
        DisplayGeometry g;
        g.lines =
            std::make_shared<const StrandLines>(strands, nullptr, lit, colored ? colors : nullptr);
        return g;
    };
    // The geometry is only classified, not drawn, so the same three points and indices serve for
    // triangles and for lines.
    const auto arrays = [](bool triangles, bool normals, bool colored) {
        DisplayGeometry g;
        g.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        g.indices = {0, 1, 2};
        g.triangles = triangles;
        if (normals)
            g.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
        if (colored)
            g.colors.assign(12, 1.0f);
        return g;
    };
    DisplayGeometry litArrays = arrays(false, true, false);
    // Normals together with tangents make plain line arrays lit, as the frames inside StrandLines
    // do for strands.
    litArrays.tangents = {1, 0, 0, 1, 0, 0, 1, 0, 0};
    litArrays.texCoords = {0, 0.5f, 1};
    // Being textured outranks colours: these triangles count as a Surface, while untextured ones
    // with normals and colours are a ColoredMesh.
    DisplayGeometry texturedMesh = arrays(true, false, true);
    texturedMesh.textured = true;
    // Its row passes false for the overlay argument, so the flag in the geometry is enough by
    // itself.
    DisplayGeometry overlayFlag = arrays(false, false, true);
    overlayFlag.overlay = true;
    // The rows pin down which property wins. For lines, overlay beats lit, and lit beats colours.
    // For triangles, colours beat normals unless the mesh is textured. Strand lines and line
    // arrays get kinds of their own when unlit (Strands and Lines), but share LitLines and the
    // overlay kinds.
    const struct {
        const char* what;
        DisplayGeometry geometry;
        bool overlay;
        DrawKind kind;
    } cases[] = {
        {"lit lines with colours", lines(true, true), false, DrawKind::LitLines},
        {"unlit lines", lines(false, false), false, DrawKind::Strands},
        {"unlit lines with colours", lines(false, true), false, DrawKind::ColoredStrands},
        {"overlay lines", lines(true, false), true, DrawKind::OverlayLines},
        {"overlay lines with colours", lines(false, true), true, DrawKind::OverlayColoredLines},
        {"triangles with normals, no colours", arrays(true, true, false), false, DrawKind::Surface},
        {"textured triangles with colours", texturedMesh, false, DrawKind::Surface},
        {"triangles with normals and colours", arrays(true, true, true), false,
         DrawKind::ColoredMesh},
        {"bare triangles", arrays(true, false, false), false, DrawKind::Mesh},
        {"line arrays with frames", litArrays, false, DrawKind::LitLines},
        {"line arrays with colours", arrays(false, false, true), false, DrawKind::ColoredLines},
        {"bare line arrays", arrays(false, false, false), false, DrawKind::Lines},
        {"line arrays flagged overlay", overlayFlag, false, DrawKind::OverlayColoredLines},
        {"line arrays as overlay", arrays(false, false, false), true, DrawKind::OverlayLines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GroomRenderer::drawKindFor(c.geometry, c.overlay), c.kind);
    }
}

TEST_F(GroomRendererDrawItemsTest, TheScalpIsTakenOnceAndDrawnOnlyWithTriangles) {
    GroomRenderer renderer;
    const auto scalp = gridScalp(2, 1.0f);
    renderer.setScalp(scalp);
    const uint64_t revision = renderer.scalpSurface()->revision;
    EXPECT_TRUE(renderer.scalpItem().visible);
    // A grid of 2 by 2 cells with two triangles each: 4 * 2 * 3 = 24 corners.
    EXPECT_EQ(renderer.scalpItem().cpuIndices.size(), 24u);
    ASSERT_EQ(renderer.lookdev().surfaces().size(), 1u);
    EXPECT_EQ(renderer.lookdev().surfaces()[0]->mesh, scalp);
    draw(renderer);
    EXPECT_FALSE(renderer.scalpItem().cpuDirty);

    // The same mesh object again is ignored: the revision stays and nothing is marked for upload,
    // so a caller may pass the scalp repeatedly at no cost.
    renderer.setScalp(scalp);
    EXPECT_EQ(renderer.scalpSurface()->revision, revision);
    EXPECT_FALSE(renderer.scalpItem().cpuDirty);

    // Two points and no triangle. It still counts as a new scalp, so the revision rises by one,
    // but there is nothing to draw and it drops out of the look-dev surfaces.
    const auto flat = std::make_shared<const ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}},
                                                        std::vector<ScalpMesh::Triangle>{});
    renderer.setScalp(flat);
    EXPECT_EQ(renderer.scalpSurface()->revision, revision + 1);
    EXPECT_FALSE(renderer.scalpItem().visible);
    EXPECT_TRUE(renderer.scalpItem().cpuIndices.empty());
    EXPECT_TRUE(renderer.lookdev().surfaces().empty());
}

TEST_F(GroomRendererDrawItemsTest, SurfaceNormalsWeighTheFacesAroundAPointByArea) {
    // Point 0 sits on a large face in the xy plane and a small one in the xz plane.
    const auto mesh = std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 3, 1}});
    GroomRenderer renderer;
    renderer.setScalp(mesh);
    const std::vector<float>& n = renderer.scalpItem().cpuNormals;
    // Four points with three floats each; the normal of point p starts at 3 * p.
    ASSERT_EQ(n.size(), 12u);
    // (0, 0, 4) + (0, 2, 0), normalised.
    EXPECT_NEAR(n[0], 0.0f, 1e-6f);
    // The cross product of two edges is twice the face's area long, so adding the products as they
    // are gives the weighting: 4 along z against 2 along y, that is 0.894 and 0.447. Unit face
    // normals would give 0.707 for both.
    EXPECT_NEAR(n[1], 2.0f / std::sqrt(20.0f), 1e-6f);
    EXPECT_NEAR(n[2], 4.0f / std::sqrt(20.0f), 1e-6f);
    // Point 2 only on the large face.
    EXPECT_NEAR(n[8], 1.0f, 1e-6f);
    // The corners keep the order of the mesh's triangles; turning one round would flip its normal.
    const std::vector<uint32_t> corners{0, 1, 2, 0, 3, 1};
    EXPECT_EQ(renderer.scalpItem().cpuIndices, corners);
}

TEST_F(GroomRendererDrawItemsTest, TheLookdevSurfacesAreTheShownScalpThenTheProps) {
    GroomRenderer renderer;
    renderer.setScalp(gridScalp(1, 1.0f));
    auto prop = std::make_shared<Surface>();
    prop->mesh = gridScalp(1, 0.5f);
    prop->material.baseColor = {0.1f, 0.2f, 0.3f};
    // A surface without a mesh still gets a prop item, so items and props keep the same indices,
    // but the item is hidden. In the look-dev list it keeps its place, which makes three entries
    // with the scalp.
    auto empty = std::make_shared<Surface>();
    renderer.setProps({prop, empty});
    ASSERT_EQ(renderer.propItems().size(), 2u);
    EXPECT_TRUE(renderer.propItems()[0]->visible);
    EXPECT_FALSE(renderer.propItems()[1]->visible);
    const std::array<float, 4> propColor{0.1f, 0.2f, 0.3f, 1.0f};
    EXPECT_EQ(renderer.propItems()[0]->color, propColor);
    const auto& surfaces = renderer.lookdev().surfaces();
    ASSERT_EQ(surfaces.size(), 3u);
    EXPECT_EQ(surfaces[0], renderer.scalpSurface());
    EXPECT_EQ(surfaces[1], prop);

    // Hiding the scalp removes it from the list, so the props move up and the first one is now at
    // index 0.
    renderer.setShowScalp(false);
    ASSERT_EQ(renderer.lookdev().surfaces().size(), 2u);
    EXPECT_EQ(renderer.lookdev().surfaces()[0], prop);

    SurfaceMaterial skin = surfaceMaterialPreset("skin");
    // Set while the scalp is hidden: both the look-dev material and the plain item's colour must
    // follow anyway, the latter as the base colour with an alpha of 1.
    renderer.setScalpMaterial(skin);
    EXPECT_EQ(renderer.scalpSurface()->material, skin);
    const std::array<float, 4> skinColor{skin.baseColor.x, skin.baseColor.y, skin.baseColor.z,
                                         1.0f};
    EXPECT_EQ(renderer.scalpItem().color, skinColor);
}

TEST_F(GroomRendererDrawItemsTest, TheBrushOverlayChangesOnlyWithItsVersionOrEmptiness) {
    DisplayGeometry circle;
    const Vec3f points[2] = {{0, 0, 0}, {1, 0, 0}};
    circle.addPolyline(points, 2);
    // Copied before the colours are added, so it has the same points and no colours.
    DisplayGeometry uncoloured = circle;
    // Two points with four floats each.
    circle.colors.assign(8, 1.0f);

    GroomRenderer renderer;
    renderer.setBrushOverlay(circle, 1);
    EXPECT_TRUE(renderer.overlayItem().visible);
    const auto pending = renderer.overlayItem().pendingGeometry;
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(renderer.overlayItem().kind, DrawKind::OverlayColoredLines);

    // An unchanged version means the geometry is not even taken: the pending object stays the same
    // one. Version 2 brings the same circle again and still replaces it, so a caller must raise
    // the version for a change to be seen.
    renderer.setBrushOverlay(circle, 1);
    EXPECT_EQ(renderer.overlayItem().pendingGeometry, pending);
    renderer.setBrushOverlay(circle, 2);
    EXPECT_NE(renderer.overlayItem().pendingGeometry, pending);

    // The overlay is drawn with a colour per point; without colours it is hidden and what was
    // pending is dropped, although the version is new.
    renderer.setBrushOverlay(uncoloured, 3);
    EXPECT_FALSE(renderer.overlayItem().visible);
    EXPECT_EQ(renderer.overlayItem().pendingGeometry, nullptr);

    renderer.setBrushOverlay(DisplayGeometry(), 3);
    EXPECT_FALSE(renderer.overlayItem().visible);
}

TEST_F(GroomRendererDrawItemsTest, GuideDotsAreDiamondsKeptUntilTheGuidesRebuild) {
    for (const float size : {0.0f, -3.0f, 1.0f, 6.0f}) {
        SCOPED_TRACE(size);
        // Sizes below 1 are raised to 1, so 0 and -3 both give a half-width of 0.5, while 6 gives
        // 3.
        const float h = std::max(1.0f, size) * 0.5f;
        GroomRenderer renderer;
        DisplayFrame frame;
        // Guide dots are read only from a frame that reports this group as rebuilt.
        frame.groupRebuilt[2] = true;
        frame.guidePoints.positions = {{1, 2, 3}, {4, 5, 6}};
        frame.guidePoints.colors = {{0.5f, 0.25f, 0.125f}, {0, 1, 0}};
        frame.guidePointSize = size;
        renderer.setDisplayFrame(frame);
        const DrawItem& dots = renderer.guideDotsItem();
        EXPECT_TRUE(dots.visible);
        EXPECT_TRUE(dots.cpuDirty);
        // Four corners for a dot, two floats each: (-h, 0), (0, h), (h, 0), (0, -h). The second
        // dot repeats them.
        const std::vector<float> offsets{-h, 0, 0, h, h, 0, 0, -h, -h, 0, 0, h, h, 0, 0, -h};
        EXPECT_EQ(dots.cpuOffsets, offsets);
        // Two triangles for a diamond, sharing the edge between corners 0 and 2. The second dot's
        // indices are the same plus 4.
        const std::vector<uint32_t> indices{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        EXPECT_EQ(dots.cpuIndices, indices);
        // Each of the 8 corners repeats its dot's centre. Float 21 starts corner 7, the last of
        // the second dot, so it is x = 4, and 23 is z = 6.
        ASSERT_EQ(dots.cpuPositions.size(), 24u);
        EXPECT_EQ(dots.cpuPositions[21], 4.0f);
        EXPECT_EQ(dots.cpuPositions[23], 6.0f);
        ASSERT_EQ(dots.cpuColors.size(), 32u);
        const std::vector<float> firstColor{0.5f, 0.25f, 0.125f, 1.0f};
        // Floats 12 to 15 belong to corner 3, still the first dot, and show that an alpha of 1 is
        // appended to its colour.
        EXPECT_EQ(std::vector<float>(dots.cpuColors.begin() + 12, dots.cpuColors.begin() + 16),
                  firstColor);

        // Neither the empty point list nor the size of 20 counts here, as the group is not marked
        // rebuilt. A new size alone shows only at the next rebuild.
        DisplayFrame unchanged;
        unchanged.guidePointSize = 20.0f;
        renderer.setDisplayFrame(unchanged);
        EXPECT_EQ(renderer.guideDotsItem().cpuOffsets, offsets);
        EXPECT_TRUE(renderer.guideDotsItem().visible);

        // This frame still has the rebuilt flag set, so now the empty list is taken and the dots
        // vanish.
        frame.guidePoints = {};
        renderer.setDisplayFrame(frame);
        EXPECT_FALSE(renderer.guideDotsItem().visible);
    }
}

TEST_F(GroomRendererDrawItemsTest, ClearForgetsTheDocumentButKeepsScalpAndProps) {
    const auto strands = standingStrands({});
    GroomRenderer renderer;
    renderer.setScalp(gridScalp(1, 1.0f));
    renderer.setDisplayFrame(layerFrame(1, linesGeometry(strands, nullptr, true, nullptr)));
    draw(renderer);
    DisplayFrame dots;
    dots.groupRebuilt[2] = true;
    dots.guidePoints.positions = {{0, 0, 0}};
    dots.guidePoints.colors = {{1, 1, 1}};
    // Layer 0 is never drawn, so it holds pending geometry and no buffers, whereas layer 1 was
    // uploaded above. clear() has to empty both kinds.
    dots.layers[0] = layerFrame(0, linesGeometry(strands, nullptr, false, nullptr)).layers[0];
    renderer.setDisplayFrame(dots);
    DisplayGeometry circle;
    const Vec3f points[2] = {{0, 0, 0}, {1, 0, 0}};
    circle.addPolyline(points, 2);
    circle.colors.assign(8, 1.0f);
    renderer.setBrushOverlay(circle, 1);
    renderer.setHair(strands, 4, HairChange{7, 6, nullptr});
    ASSERT_EQ(renderer.lookdev().hair(), strands);

    renderer.clear();
    for (uint32_t i = 0; i < displayLayerCount; ++i) {
        EXPECT_FALSE(renderer.layerItem(i).visible) << i;
        EXPECT_EQ(renderer.layerItem(i).pendingGeometry, nullptr) << i;
        EXPECT_EQ(renderer.layerItem(i).positions, nullptr) << i;
    }
    EXPECT_FALSE(renderer.guideDotsItem().visible);
    EXPECT_TRUE(renderer.guideDotsItem().cpuIndices.empty());
    EXPECT_FALSE(renderer.overlayItem().visible);
    EXPECT_EQ(renderer.overlayItem().pendingGeometry, nullptr);
    EXPECT_EQ(renderer.lookdev().hair(), nullptr);
    // The version goes from 4 back to 0, so the next document's hair is not taken for the one
    // already known.
    EXPECT_EQ(renderer.lookdev().hairVersion(), 0u);
    EXPECT_TRUE(renderer.scalpItem().visible);
    EXPECT_NE(renderer.scalpItem().positions, nullptr);
}

TEST_F(GroomRendererDrawItemsTest, ReleasingLeavesCpuItemsAndLayersToUploadAgain) {
    const auto strands = standingStrands({});
    GroomRenderer renderer;
    renderer.setScalp(gridScalp(1, 1.0f));
    renderer.setDisplayFrame(layerFrame(1, linesGeometry(strands, nullptr, true, nullptr)));
    draw(renderer);
    ASSERT_EQ(renderer.rhi(), rhi_.get());
    renderer.releaseResources();
    EXPECT_EQ(renderer.rhi(), nullptr);
    EXPECT_EQ(renderer.layerItem(1).positions, nullptr);
    EXPECT_EQ(renderer.layerItem(1).lines, nullptr);
    EXPECT_EQ(renderer.scalpItem().positions, nullptr);
    // The scalp's arrays stay in memory; marking them dirty is what makes the next frame upload
    // them.
    EXPECT_TRUE(renderer.scalpItem().cpuDirty);
    EXPECT_EQ(renderer.pipelines().main[0], nullptr);

    // No frame is set again in between: the renderer must still know what the layer showed, even
    // though the item's `lines` is null after the release.
    draw(renderer);
    EXPECT_NE(renderer.scalpItem().positions, nullptr);
    EXPECT_NE(renderer.layerItem(1).positions, nullptr);
    EXPECT_TRUE(renderer.layerItem(1).visible);
}

TEST_F(GroomRendererDrawItemsTest, ANewDeviceOrAReleaseUploadsWhatEveryLayerShowsAgain) {
    const auto strands = standingStrands({});
    // Both rounds lose the buffers, in different ways. With a new device the renderer has to
    // notice by itself that the QRhi has changed; otherwise releaseResources() is called and the
    // old device is used again.
    for (const bool newDevice : {true, false}) {
        SCOPED_TRACE(newDevice ? "a new device" : "released resources");
        GroomRenderer renderer;
        FakePreview preview;
        renderer.setGpuPreview(&preview);
        renderer.setScalp(gridScalp(1, 1.0f));
        DisplayFrame frame = layerFrame(1, linesGeometry(strands, nullptr, true, nullptr));
        frame.layers[2] =
            layerFrame(2, linesGeometry(strands, nullptr, false, redColors(strands))).layers[2];
        renderer.setDisplayFrame(frame);
        draw(renderer);
        // Layer 2 then takes new colours alone, layer 0 waits for its first upload.
        frame.layers[1].geometryChanged = false;
        frame.layers[2].geometryChanged = false;
        frame.layers[2].colorsChanged = true;
        frame.layers[2].colors = redColors(strands);
        renderer.setDisplayFrame(frame);
        draw(renderer);
        frame.layers[2].colorsChanged = false;
        frame.layers[0] = layerFrame(0, linesGeometry(strands, nullptr, false, nullptr)).layers[0];
        renderer.setDisplayFrame(frame);
        // Read just before the switch, because the frames drawn so far may have released the
        // engine already.
        const int releases = preview.releases;

        // The log is attached only now, so it holds the uploads of the last frame and not those of
        // the set-up.
        std::vector<BufferUpload> log;
        renderer.setUploadLog(&log);
        QRhiNullInitParams params;
        std::unique_ptr<QRhi> other(QRhi::create(QRhi::Null, &params));
        QRhi* device = newDevice ? other.get() : rhi_.get();
        if (!newDevice)
            renderer.releaseResources();
        OffscreenTarget target(QSize(16, 16), device, 1);
        ASSERT_EQ(target.render(renderer, OrbitCamera(), false).frames, 1);
        EXPECT_EQ(renderer.rhi(), device);
        EXPECT_GT(preview.releases, releases);
        for (const uint32_t id : {0u, 1u, 2u}) {
            EXPECT_TRUE(renderer.layerItem(id).visible) << id;
            EXPECT_NE(renderer.layerItem(id).positions, nullptr) << id;
        }
        const auto coloursOf = [&](const DrawItem& item) {
            return std::count_if(log.begin(), log.end(), [&](const BufferUpload& upload) {
                return upload.item == &item && upload.slot == BufferSlot::Colors;
            });
        };
        // Layer 2 got its latest colours without geometry. They must go up again with the rebuilt
        // buffers, or the layer would come back without them.
        EXPECT_GE(coloursOf(renderer.layerItem(2)), 1);
        EXPECT_TRUE(renderer.scalpItem().visible);
        EXPECT_NE(renderer.scalpItem().positions, nullptr);
        // Log and preview are declared after the renderer and so are destroyed first; the renderer
        // must let go of both pointers before that.
        renderer.setUploadLog(nullptr);
        renderer.setGpuPreview(nullptr);
    }
}

} // namespace
} // namespace velloran::app
