/*
 * Drives paint strokes on vertex maps and textures, and comb strokes recorded into shot
 * correctives, through the same press, move and release calls. A stroke writes its preview into
 * the session, the host or the TexturePaint first, and becomes one entry in host.undoList on
 * release. The tests then compare values, messages and the whole groom text before the stroke,
 * after it and after undo. Time comes from a counter that the tests move by hand, so preview
 * timing doesn't depend on the machine.
 */
#include "brush/BrushTool.h"

#include "brush/newParamPaintMap.h"

#include "brushFixtures.h"
#include "brushToolFixtures.h"
#include "fields/ScalpMaps.h"
#include "guides/Correctives.h"
#include "session/TexturePreview.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran {
namespace {

using brushtest::groomText;
using brushtest::ToolFixture;

struct BrushToolPaint : ToolFixture {
    int64_t now = 1'000'000'000;

    void SetUp() override {
        ToolFixture::SetUp();
        // The clock reads now by reference through this, in nanoseconds. It stands still until a
        // test adds to it, so moves made without touching it all fall at the same moment.
        tool.clock = [this] { return now; };
        tool.settings.brush.mode = BrushMode::paint;
        tool.settings.paintKind = "vertices";
        tool.settings.brush.attribute = "density";
        tool.settings.frontFacingOnly = false;
        tool.settings.radius = 20.0f;
    }
    void paintTexture() {
        tool.settings.paintKind = "texture";
        tool.settings.brush.attribute = "mask";
    }
    std::vector<float> density() const { return session.scalpMaps().at("density").values; }
    // The largest change of the stored density from 0.25 after one dab at the centre.
    float dabChange(float pressure, int32_t flags) {
        // Starting over from the fixture keeps one call's paint out of the next. The SetUp above
        // writes neither value nor strength, so callers set those before the call.
        SetUp();
        tool.press(host, view, 32, 32, pressure, flags);
        tool.release(host, view);
        float change = 0.0f;
        for (const float v : density())
            if (std::abs(v - 0.25f) > std::abs(change))
                change = v - 0.25f;
        return change;
    }
};

TEST_F(BrushToolPaint, AMapOfAnotherVertexCountStartsOverOnThisScalp) {
    ScalpMaps maps = session.scalpMaps();
    // 500 values against a scalp of 600 vertices: the old values can't be matched to vertices, so
    // the stroke has to begin from a fresh map.
    maps["density"].values.assign(500, 0.5f);
    session.setScalpMapsText(writeScalpMaps(maps));
    // Taken after the mismatched map is stored, so undo has to bring back that 500-value map and
    // not the fixture's own.
    const std::string before = groomText(session);
    EXPECT_EQ(drag({{32, 32}, {36, 32}}), StrokeRelease::stroke);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Velloran paint: map density was painted on a scalp with another "
                                "vertex count; painting starts it over here");
    ASSERT_EQ(host.undoList.size(), 1u);
    EXPECT_TRUE(host.undoList.back().section(StrokeSection::scalpMaps).changed);
    EXPECT_EQ(density().size(), 600u);
    EXPECT_EQ(session.paintedMapName(), "") << "the preview is dropped after the commit";
    ASSERT_TRUE(host.undo());
    EXPECT_EQ(groomText(session), before);
}

TEST_F(BrushToolPaint, ATextureStrokeCommitsItsTexelsWithoutASection) {
    paintTexture();
    // A copy is needed because the stroke writes into the same TexturePaint while it runs.
    const std::vector<float> texels = mask->pixels();
    const std::string before = groomText(session);
    EXPECT_EQ(drag({{32, 32}, {38, 32}}), StrokeRelease::stroke);
    ASSERT_EQ(host.undoList.size(), 1u);
    const StrokeEdit& edit = host.undoList.back();
    EXPECT_EQ(edit.textureMap, "mask");
    EXPECT_FALSE(edit.texturePaint.tiles.empty());
    // Texels live outside the groom's text sections. The edit carries them as tiles together with
    // the map name, and undo and redo work from those alone.
    for (const StrokeSectionEdit& section : edit.sections)
        EXPECT_FALSE(section.changed);
    // Recording must have ended with the commit, or later writes would still count towards this
    // stroke.
    EXPECT_FALSE(mask->recording());
    const std::vector<float> painted = mask->pixels();
    EXPECT_NE(painted, texels);
    ASSERT_TRUE(host.undo());
    EXPECT_EQ(mask->pixels(), texels);
    EXPECT_EQ(groomText(session), before);
    ASSERT_TRUE(host.redo());
    EXPECT_EQ(mask->pixels(), painted);
}

TEST_F(BrushToolPaint, TexturePreviewsAreThrottledTo60Milliseconds) {
    paintTexture();
    struct CountingHost : brushtest::ToolHost {
        using ToolHost::ToolHost;
        int previews = 0;
        void setPreviewTexture(const std::string& map,
                               std::shared_ptr<const TexturePreview> preview) override {
            // A null preview takes the current one away and isn't counted; a real one adds 1.
            previews += preview != nullptr;
            ToolHost::setPreviewTexture(map, std::move(preview));
        }
    } counting{session};
    // This host is separate from the fixture's, so it has to be given the mask before a texture
    // stroke can find it.
    counting.setTexturePaint("mask", mask);
    tool.press(counting, view, 30, 32, 1.0f, 0);
    // The press sends the first preview at 0 ms. The move at 30 ms is too early, and the one at 61
    // ms is past the 60 ms gap, which makes two.
    now += 30'000'000;
    tool.move(counting, view, 33, 32, 1.0f);
    now += 31'000'000;
    tool.move(counting, view, 36, 32, 1.0f);
    // Counted before the release, so that nothing sent while the stroke ends can change the
    // number.
    EXPECT_EQ(counting.previews, 2);
    tool.release(counting, view);
}

TEST_F(BrushToolPaint, ThePreviewOfAnotherMapIsConvertedWhole) {
    paintTexture();
    struct PreviewHost : brushtest::ToolHost {
        using ToolHost::ToolHost;
        std::shared_ptr<const TexturePreview> last;
        void setPreviewTexture(const std::string& map,
                               std::shared_ptr<const TexturePreview> preview) override {
            // The pointer is kept before it is moved into the base call below; after the move it
            // would be empty.
            if (preview)
                last = preview;
            ToolHost::setPreviewTexture(map, std::move(preview));
        }
    } previewing{session};
    previewing.setTexturePaint("mask", mask);
    auto other = std::make_shared<TexturePaint>(*host.scalp(), 64, 64, 0.9f);
    other->takeDirty(); // shown before, so only the fresh preview knows to convert it whole
    previewing.setTexturePaint("mask2", other);
    // One tool paints both maps in turn, so the second stroke meets whatever preview state the
    // first one left behind.
    for (const char* map : {"mask", "mask2"}) {
        tool.settings.brush.attribute = map;
        tool.press(previewing, view, 32, 32, 1.0f, 0);
        tool.release(previewing, view);
        ASSERT_NE(previewing.last, nullptr) << map;
    }
    ASSERT_EQ(previewing.last->rgba.size(), 64u * 64u * 4u);
    // Texel 0 starts at 0.9 in this map. Converting only the tiles touched by the dab would leave
    // the first map's colour there.
    EXPECT_NEAR(previewing.last->rgba[0], other->pixels()[0], 1e-6f) << "not the first map's";
}

TEST_F(BrushToolPaint, CancelAndDestructionPutTheTexelsBack) {
    paintTexture();
    const std::vector<float> texels = mask->pixels();
    tool.press(host, view, 32, 32, 1.0f, 0);
    tool.move(host, view, 36, 32, 1.0f);
    ASSERT_NE(mask->pixels(), texels);
    tool.cancel(&host);
    EXPECT_EQ(mask->pixels(), texels);
    EXPECT_FALSE(mask->recording());
    EXPECT_FALSE(tool.active);

    {
        // No cancel or release is called on this tool. Leaving the block destroys it in the middle
        // of its stroke, and the destructor alone has to put the texels back.
        BrushTool doomed;
        doomed.settings = tool.settings;
        doomed.press(host, view, 32, 32, 1.0f, 0);
        doomed.move(host, view, 36, 32, 1.0f);
        // Without this check the comparison after the block would also pass for a stroke that
        // never painted.
        ASSERT_NE(mask->pixels(), texels);
    }
    EXPECT_EQ(mask->pixels(), texels);
    EXPECT_FALSE(mask->recording());
    EXPECT_TRUE(host.undoList.empty());
}

TEST_F(BrushToolPaint, SmoothStrokesBuildTheNeighbourhoodOncePerSurface) {
    tool.settings.brush.mode = BrushMode::smooth;
    drag({{32, 32}, {36, 32}});
    // The address of the buffer serves as the mark of one build: if it's unchanged after more
    // strokes, the neighbourhood was reused.
    const uint32_t* built = tool.paintScratch.topology.offsets.data();
    ASSERT_NE(built, nullptr);
    // A paint stroke in between shows that changing the mode doesn't throw the neighbourhood away.
    tool.settings.brush.mode = BrushMode::paint;
    drag({{32, 32}, {36, 32}});
    tool.settings.brush.mode = BrushMode::smooth;
    drag({{32, 32}, {36, 32}});
    EXPECT_EQ(tool.paintScratch.topology.offsets.data(), built);

    // A sphere of radius 1.01 is another surface with its own key, and that key decides whether
    // the stored neighbourhood still fits.
    auto moved = std::make_shared<ScalpMesh>(*brushtest::sphereScalp(1.01f, 24, 26));
    session.setScalp(moved);
    drag({{32, 32}, {36, 32}});
    EXPECT_NE(tool.paintScratch.topology.offsets.data(), built);
    EXPECT_EQ(tool.paintScratch.surfaceKey, moved->surfaceKey());
}

TEST_F(BrushToolPaint, InvertAndPressureShapeTheDab) {
    // Density starts at 0.25, so 0.7 lies above it and an ordinary dab raises the values. The
    // invert flag aims at 0 instead and lowers them.
    tool.settings.brush.value = 0.7f;
    EXPECT_GT(dabChange(1.0f, 0), 0.0f) << "toward 0.7";
    EXPECT_LT(dabChange(1.0f, strokeInvertFlag), 0.0f) << "inverted toward 0";
    tool.settings.brush.strength = 0.5f;
    const float full = dabChange(1.0f, 0);
    tool.settings.brush.strength = 0.5f;
    // Half the pen pressure gives half the change. With pressure switched off below, the same 0.5
    // gives the full change again.
    const float half = dabChange(0.5f, 0);
    EXPECT_NEAR(half, 0.5f * full, 1e-3f);
    tool.settings.brush.strength = 0.5f;
    tool.settings.pressure = false;
    EXPECT_NEAR(dabChange(0.5f, 0), full, 1e-3f) << "pen pressure off";
}

TEST_F(BrushToolPaint, ANewParamMapIsLinkedOnceAndPickedForPainting) {
    session.setGraphText(
        R"({"nodes":[{"name":"n","type":"Cull","params":{"keep":0.5}}],"output":"n"})");
    // Taken with the Cull node already in the graph, so that undoing the new map leads back to
    // this graph and not to an empty one.
    const std::string before = groomText(session);
    BrushToolSettings settings;
    const ParamPaintSetup made = newParamPaintMap(host, settings, "n", "keep");
    EXPECT_EQ(made.mapName, "n_keep");
    ASSERT_EQ(host.undoList.size(), 1u);
    const StrokeEdit& edit = host.undoList.back();
    EXPECT_EQ(edit.label, "map n.keep");
    // The link in the graph and the map's values belong to one edit. A single undo removes both,
    // so neither can be left without the other.
    EXPECT_TRUE(edit.section(StrokeSection::graph).changed);
    EXPECT_TRUE(edit.section(StrokeSection::scalpMaps).changed);
    EXPECT_EQ(session.scalpMaps().at("n_keep").values.size(), 600u);
    EXPECT_EQ(settings.brush.mode, BrushMode::paint);
    EXPECT_EQ(settings.brush.attribute, "n_keep");
    EXPECT_EQ(settings.paintKind, "vertices");
    EXPECT_EQ(settings.brush.value, 1.0f);

    BrushToolSettings again;
    // Starting from 0.2 shows that picking an already linked map still resets the brush value to
    // 1, although nothing is committed.
    again.brush.value = 0.2f;
    EXPECT_EQ(newParamPaintMap(host, again, "n", "keep").mapName, "n_keep");
    EXPECT_EQ(host.undoList.size(), 1u) << "a linked map needs no edit";
    EXPECT_EQ(again.brush.value, 1.0f);
    ASSERT_TRUE(host.undo());
    EXPECT_EQ(groomText(session), before);
}

// --- Shots ---

struct BrushToolShot : ToolFixture {
    void SetUp() override {
        ToolFixture::SetUp();
        tool.settings.frontFacingOnly = false;
    }
    void comb() {
        const auto [x, y] = tipPixel(4);
        drag({{x, y}, {x + 4, y}, {x + 8, y}});
    }
    // The layer has a weight of 0.3, a weight curve and slot 2 all at once, so a test can tell
    // which of them the recording follows.
    static std::string rigLayers() {
        Correctives correctives;
        CorrectiveLayer rig;
        rig.name = "rig";
        rig.time = 0.5;
        rig.weight = 0.3f;
        rig.slot = 2;
        rig.weightCurve = {{0.0, 0.2f}, {2.0, 0.4f}};
        correctives.layers.push_back(rig);
        return Correctives::toJson(correctives);
    }
    // Records one comb stroke into the rig layer at the given slot weight and returns the length
    // of its longest offset. On the way it checks that recording left the layer's weight, holds
    // and curve as they were.
    float recordedOffset(float slotWeight) {
        SetUp();
        session.setCorrectiveData(rigLayers());
        host.setShot(true, 0.5, 12, "rig");
        host.slotWeightByIndex[2] = slotWeight;
        comb();
        const CorrectiveLayer* rig = session.correctives().find("rig");
        // gtest's ASSERT macros only work in functions that return void, hence EXPECT followed by
        // a plain early return.
        EXPECT_NE(rig, nullptr);
        if (!rig)
            return 0.0f;
        EXPECT_EQ(rig->weight, 0.3f);
        EXPECT_FALSE(rig->holdBefore);
        EXPECT_FALSE(rig->holdAfter);
        EXPECT_EQ(rig->weightCurve.size(), 2u);
        float largest = 0.0f;
        for (const auto& [id, offsets] : rig->offsets)
            for (const Vec3f& offset : offsets)
                largest = std::max(largest, length(offset));
        return largest;
    }
};

TEST_F(BrushToolShot, AFirstShotNamesItsLayerAndLaterShotsKeepIt) {
    const std::string before = groomText(session);
    // An empty layer name asks the stroke to make a layer. Frame 12 supplies its name, shot12, and
    // the shot time 0.5 becomes the layer's time.
    host.setShot(true, 0.5, 12, "");
    comb();
    ASSERT_EQ(host.undoList.size(), 1u);
    const StrokeEdit& first = host.undoList.back();
    EXPECT_TRUE(first.section(StrokeSection::correctiveData).changed);
    EXPECT_TRUE(first.section(StrokeSection::shotLayer).changed);
    EXPECT_FALSE(first.section(StrokeSection::guideData).changed) << "the guides stay";
    const CorrectiveLayer* layer = session.correctives().find("shot12");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->time, 0.5);
    EXPECT_EQ(layer->fadeIn, 0.5);
    EXPECT_EQ(layer->fadeOut, 0.5);
    EXPECT_EQ(layer->weight, 1.0f);
    EXPECT_FALSE(layer->offsets.empty());
    EXPECT_EQ(host.shotLayerName, "shot12");

    // The layer sits at 0.5 and fades out over 0.5, so it reaches to 1.0 and 0.75 still falls
    // inside it.
    host.shotAt = 0.75; // within the layer's fade-out
    // A second layer would be named after frame 30. The layer count of 1 below shows that the
    // stroke went into shot12.
    host.shotFrameNumber = 30;
    comb();
    ASSERT_EQ(host.undoList.size(), 2u);
    EXPECT_TRUE(host.undoList.back().section(StrokeSection::correctiveData).changed);
    EXPECT_FALSE(host.undoList.back().section(StrokeSection::shotLayer).changed);
    EXPECT_EQ(session.correctives().layers.size(), 1u);

    // The second undo takes back the first stroke, and with it both the layer and the host's layer
    // name.
    ASSERT_TRUE(host.undo());
    ASSERT_TRUE(host.undo());
    EXPECT_EQ(groomText(session), before);
    EXPECT_EQ(host.shotLayerName, "");
}

TEST_F(BrushToolShot, ANegativeFrameNamesItsLayerWithAMinus) {
    host.setShot(true, -0.125, -3, "");
    comb();
    EXPECT_NE(session.correctives().find("shot-3"), nullptr);
}

TEST_F(BrushToolShot, ASlotDrivenLayerRecordsAtTheSlotWeightAndKeepsItsOwn) {
    const float atHalf = recordedOffset(0.5f);
    const float atQuarter = recordedOffset(0.25f);
    ASSERT_GT(atHalf, 0.0f);
    // An offset is stored divided by the weight that will scale it. For the same drag, a movement
    // of 0.1 is stored as 0.2 at weight 0.5 and as 0.4 at 0.25, hence twice as long.
    EXPECT_NEAR(atQuarter, 2.0f * atHalf, 1e-3f * atQuarter);

    SetUp();
    session.setCorrectiveData(rigLayers());
    const std::string before = groomText(session);
    host.setShot(true, 0.5, 12, "rig");
    // At weight 0 no offset could move anything, so the stroke is refused. The layer's own 0.3
    // doesn't help, because the slot decides.
    host.slotWeightByIndex[2] = 0.0f;
    comb();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0],
              "Velloran shot sculpt: corrective layer 'rig' has no weight on this frame: raise its "
              "weight (and key it) to sculpt here");
    EXPECT_TRUE(host.undoList.empty());
    EXPECT_EQ(groomText(session), before);
}

TEST_F(BrushToolShot, NoShotGuidesRecordNothingQuietly) {
    struct Blind : brushtest::ToolHost {
        using ToolHost::ToolHost;
        // Null guides make the stroke end without an edit, a message or a leftover preview, unlike
        // the zero weight above, which is reported.
        std::shared_ptr<const GuideHierarchy> shotGuides() const override { return nullptr; }
    } blind{session};
    blind.setShot(true, 0.5, 12, "");
    const auto [x, y] = tipPixel(4);
    tool.press(blind, view, x, y, 1.0f, 0);
    tool.move(blind, view, x + 6, y, 1.0f);
    tool.release(blind, view);
    EXPECT_TRUE(blind.undoList.empty());
    EXPECT_TRUE(blind.messages.empty());
    EXPECT_EQ(session.editedHierarchy(), nullptr);
}

} // namespace
} // namespace velloran
