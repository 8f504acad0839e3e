/*
 * Checks the cache of the display builder: which groups and layers are rebuilt after a change, and
 * what a layer reports about its upload. Scene covers the strand layers 0 to 3 of group 0,
 * OverlayScene the guides, selection, part lines and flow in groups 2 to 5. The table tests build,
 * change inputs or settings, build again and read the frame; others call storeStrandLayer
 * directly. A layer's change list is valid only against the strands it last held, which the
 * builder remembers as a source serial.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "display/buildStrandGroup.h"
#include "displayFixtures.h"
#include "graph/StrandChanges.h"
#include "guideFixtures.h"
#include "guides/FlowField.h"
#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"
#include "strands/InstanceSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace velloran {
namespace {

using Layers = std::array<DisplayLayer, displayLayerCount>;

// The inputs of a build and the builder they go through.
struct Scene {
    // The starting strands have serial 1, so evaluate is called with serial 2 and base 1 to make
    // their successor.
    DisplayInputs inputs = test::strandInputs(test::clumpStrands());
    DisplaySettings settings;
    DisplayBuilder builder;

    // A new evaluation: another strand set (same topology), a new serial and version.
    void evaluate(uint64_t serial, uint64_t baseSerial,
                  std::shared_ptr<const StrandChanges> changes) {
        // A copy with one point moved keeps the topology, which a change list relies on. The base
        // serial must be the one the layer was stored from, or the succession is broken and the
        // whole layer is uploaded.
        auto next = std::make_shared<StrandSet>(*inputs.strands);
        next->mutablePoints()[2].x += 0.01f;
        inputs.strands = std::move(next);
        inputs.strandsIdentity = serial;
        inputs.previousStrandsIdentity = baseSerial;
        inputs.strandChanges = std::move(changes);
        ++inputs.strandsVersion;
    }
};

bool anyRebuilt(const DisplayFrame& f) {
    return std::any_of(f.groupRebuilt.begin(), f.groupRebuilt.end(), [](bool b) { return b; });
}

bool anyGeometryChanged(const DisplayFrame& f) {
    return std::any_of(f.layers.begin(), f.layers.end(),
                       [](const DisplayLayer& l) { return l.geometryChanged; });
}

TEST(DisplayBuilder, StartsFromTheLayerTable) {
    const DisplayBuilder builder;
    for (uint32_t i = 0; i < displayLayerCount; ++i) {
        EXPECT_EQ(builder.layer(i).id, i);
        EXPECT_EQ(builder.layer(i).group, displayLayerTable[i].group);
        EXPECT_EQ(builder.layer(i).color, (DisplayRgba{1, 1, 1, 1}));
        EXPECT_FALSE(builder.layer(i).geometry);
    }
    EXPECT_EQ(builder.layer(1).name, "strands");
    EXPECT_EQ(builder.layer(16).name, "strandMesh");
    // All bits set marks a key that no build has made yet; invalidateGroup puts the same value
    // back.
    EXPECT_EQ(builder.lineKey(), ~uint64_t{0});
    EXPECT_EQ(builder.groupKey(8), ~uint64_t{0});
    EXPECT_TRUE(builder.keepGeometry);
}

TEST(DisplayBuilder, CacheBehaviourOverPairsOfBuilds) {
    using Step = std::function<void(Scene&)>;
    using Check = std::function<void(const Scene&, const Layers& before)>;
    struct Row {
        std::string name;
        Step setup;                // before the first build
        std::vector<Step> changes; // one build after each
        Check check;               // after the last build
    };
    const auto strokeStart = [](Scene& s) { s.inputs.stroking = true; };
    const auto strokeEnd = [](Scene& s) { s.inputs.stroking = false; };
    const auto noSetup = [](Scene&) {};
    const Row rows[] = {
        {"same inputs",
         noSetup,
         {[](Scene&) {}},
         [](const Scene& s, const Layers&) {
             EXPECT_FALSE(anyRebuilt(s.builder.frame()));
             EXPECT_FALSE(anyGeometryChanged(s.builder.frame()));
         }},
        {"colour range only",
         [](Scene& s) { s.settings.colorMode = 2; },
         {[](Scene& s) { s.settings.colorMax = 2.0f; }},
         [](const Scene& s, const Layers& before) {
             // The new maximum changes colours but not lines, so the layer keeps the same geometry
             // object and receives the colours separately. The line key computed from the new
             // settings still matches the stored one.
             const DisplayLayer& l = s.builder.layer(2);
             EXPECT_TRUE(l.colorsChanged);
             EXPECT_FALSE(l.geometryChanged);
             EXPECT_EQ(l.geometry, before[2].geometry);
             ASSERT_TRUE(l.colors);
             EXPECT_EQ(l.colors->key, 0u);
             EXPECT_EQ(l.colors->colors.size(), 12u);
             EXPECT_FALSE(s.builder.frame().groupRebuilt[0]);
             EXPECT_EQ(s.builder.lineKey(), strandLineKey(s.inputs, s.settings));
         }},
        {"strand colour only",
         noSetup,
         {[](Scene& s) {
             s.settings.strandColor = {0.2f, 0.4f, 0.6f};
         }},
         [](const Scene& s, const Layers&) {
             EXPECT_FALSE(anyRebuilt(s.builder.frame()));
             EXPECT_FALSE(anyGeometryChanged(s.builder.frame()));
             // Layer 0 is drawn darker: its tint is the strand colour times 0.35, here 0.35 x 0.6
             // = 0.21 for blue. Being a tint, it needs no rebuild.
             EXPECT_FLOAT_EQ(s.builder.layer(0).color[2], 0.35f * 0.6f);
             for (const uint32_t i : {1u, 2u, 3u})
                 EXPECT_EQ(s.builder.layer(i).color, (DisplayRgba{0.2f, 0.4f, 0.6f, 1.0f}));
         }},
        {"invalidate all",
         noSetup,
         {[](Scene& s) { s.builder.invalidateAll(); }},
         [](const Scene& s, const Layers&) {
             EXPECT_TRUE(s.builder.frame().groupRebuilt[0]);
             // No change list means the whole layer has to be uploaded: with the sources forgotten
             // there is nothing to compare with, although the strands are the same.
             for (const uint32_t i : {0u, 1u, 2u, 3u}) {
                 EXPECT_TRUE(s.builder.layer(i).geometryChanged) << i;
                 EXPECT_FALSE(s.builder.layer(i).changes) << i;
             }
             EXPECT_TRUE(s.builder.layer(1).hasContent);
         }},
        {"stroke start",
         noSetup,
         {strokeStart},
         [](const Scene& s, const Layers&) {
             // During a stroke the strands move from lit layer 1 to dim layer 0, without lighting
             // or colours.
             const DisplayLayer& dim = s.builder.layer(0);
             ASSERT_TRUE(dim.hasContent);
             EXPECT_FALSE(dim.geometry->lines->lit);
             EXPECT_FALSE(dim.geometry->lines->colors);
             // Layer 1 is stored empty but asks that its last upload be kept, so that after the
             // stroke it can come back without sending the strands again.
             const DisplayLayer& lit = s.builder.layer(1);
             EXPECT_FALSE(lit.hasContent);
             EXPECT_TRUE(lit.keepPrevious);
             EXPECT_TRUE(lit.geometryChanged);
         }},
        {"rebuild during a stroke",
         noSetup,
         {strokeStart, [](Scene& s) { s.evaluate(2, 1, nullptr); }},
         [](const Scene& s, const Layers& before) {
             // The second build of the stroke rebuilds layer 0 from the new strands. Layer 1 asked
             // to be kept in the build before and is left untouched now: same geometry object, and
             // no flag raised a second time.
             EXPECT_TRUE(s.builder.layer(0).geometryChanged);
             const DisplayLayer& lit = s.builder.layer(1);
             EXPECT_FALSE(lit.geometryChanged);
             EXPECT_FALSE(lit.keepPrevious);
             EXPECT_EQ(lit.geometry, before[1].geometry);
         }},
        {"stroke end, same serial",
         noSetup,
         {strokeStart, strokeEnd},
         [](const Scene& s, const Layers&) {
             const DisplayLayer& lit = s.builder.layer(1);
             ASSERT_TRUE(lit.hasContent);
             EXPECT_TRUE(lit.geometry->lines->lit);
             // A list that names no strand differs from a missing one: the kept upload is still of
             // serial 1, so nothing has to be sent, where a missing list would call for
             // everything.
             ASSERT_TRUE(lit.changes);
             EXPECT_TRUE(lit.changes->nothingChanged());
             EXPECT_TRUE(s.builder.layer(0).keepPrevious);
             EXPECT_FALSE(s.builder.layer(0).hasContent);
         }},
        {"successor serial",
         noSetup,
         {[](Scene& s) {
             s.evaluate(2, 1, std::make_shared<StrandChanges>(std::vector<uint32_t>{3, 1}));
         }},
         [](const Scene& s, const Layers&) {
             // The layer was stored from serial 1, the base of serial 2, so the list is passed on
             // as the same object, with its order 3, 1 unchanged.
             EXPECT_EQ(s.builder.layer(1).changes, s.inputs.strandChanges);
         }},
        {"change list past the strands",
         noSetup,
         {[](Scene& s) {
             s.evaluate(2, 1, std::make_shared<StrandChanges>(std::vector<uint32_t>{3, 12}));
         }},
         [](const Scene& s, const Layers&) {
             EXPECT_TRUE(s.builder.layer(1).geometryChanged);
             // Strand 12 doesn't exist, so the list can't be applied; the layer is still rebuilt,
             // but as a whole upload.
             EXPECT_FALSE(s.builder.layer(1).changes);
         }},
        {"every strand changed",
         noSetup,
         {[](Scene& s) { s.evaluate(2, 1, std::make_shared<StrandChanges>()); }},
         [](const Scene& s, const Layers&) { EXPECT_FALSE(s.builder.layer(1).changes); }},
        {"freed and replaced, same topology",
         noSetup,
         {[](Scene& s) {
             // The old set goes; a new one of the same shape likely takes its memory.
             std::shared_ptr<const StrandSet> old = std::move(s.inputs.strands);
             // The copy is taken before the old set is let go and the new one is allocated after,
             // the order in which an address can repeat. With an equal shape and maybe an equal
             // address, serial 9 with no base is what tells that the old upload can't be updated
             // in part.
             StrandSet copy(*old);
             old.reset();
             s.inputs.strands = std::make_shared<StrandSet>(std::move(copy));
             s.inputs.strandsIdentity = 9;
             s.inputs.previousStrandsIdentity = 0;
             s.inputs.strandChanges = nullptr;
             ++s.inputs.strandsVersion;
         }},
         [](const Scene& s, const Layers&) {
             EXPECT_TRUE(s.builder.layer(1).geometryChanged);
             EXPECT_FALSE(s.builder.layer(1).changes);
         }},
        {"hidden strokes",
         [](Scene& s) { s.settings.strokeDisplay = 2; },
         {strokeStart},
         [](const Scene& s, const Layers&) {
             // Unlike in the stroke start row, mode 2 shows no strands at all, so the layers are
             // emptied for real and none of the four asks to keep its upload.
             for (const uint32_t i : {0u, 1u, 2u, 3u}) {
                 EXPECT_FALSE(s.builder.layer(i).hasContent) << i;
                 EXPECT_FALSE(s.builder.layer(i).keepPrevious) << i;
                 EXPECT_TRUE(s.builder.layer(i).geometryChanged) << i;
             }
         }},
        {"card view",
         noSetup,
         {[](Scene& s) { s.settings.cardView = true; }},
         [](const Scene& s, const Layers&) {
             for (const uint32_t i : {0u, 1u, 2u, 3u}) {
                 EXPECT_FALSE(s.builder.layer(i).hasContent) << i;
                 EXPECT_FALSE(s.builder.layer(i).keepPrevious) << i;
             }
         }},
        {"instances hide the strands",
         noSetup,
         {[](Scene& s) {
             // Neither serial nor version is raised, so the rebuild must come from the new strand
             // set or its hideStrands flag.
             auto next = std::make_shared<StrandSet>(*s.inputs.strands);
             auto instances = std::make_shared<InstanceSet>();
             instances->hideStrands = true;
             next->instances = instances;
             s.inputs.strands = next;
         }},
         [](const Scene& s, const Layers&) {
             EXPECT_TRUE(s.builder.frame().groupRebuilt[0]);
             for (const uint32_t i : {0u, 1u, 2u, 3u})
                 EXPECT_FALSE(s.builder.layer(i).hasContent) << i;
         }},
        {"geometry not kept",
         noSetup,
         {[](Scene& s) { s.builder.keepGeometry = false; }},
         [](const Scene& s, const Layers&) {
             // Turning keepGeometry off releases the geometry at the next build without a rebuild.
             // hasContent still tells that the layer has something to draw, so it doesn't promise
             // a geometry pointer.
             EXPECT_FALSE(anyRebuilt(s.builder.frame()));
             for (const DisplayLayer& l : s.builder.frame().layers)
                 EXPECT_FALSE(l.geometry) << l.name;
             EXPECT_TRUE(s.builder.layer(1).hasContent);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene;
        row.setup(scene);
        scene.builder.build(scene.inputs, scene.settings);
        Layers before = scene.builder.frame().layers;
        for (const Step& step : row.changes) {
            // Taken anew for each step, so a row with two changes compares with the state between
            // them. The copies share ownership of the geometry, which keeps the old objects alive
            // and pointer comparisons reliable.
            before = scene.builder.frame().layers;
            step(scene);
            scene.builder.build(scene.inputs, scene.settings);
        }
        row.check(scene, before);
    }
}

TEST(DisplayBuilder, EmptyStrandLayerKeptOnceUntilStrandsComeBack) {
    Scene s;
    s.builder.build(s.inputs, s.settings);
    // The last argument is keepWhenEmpty. Layer 1 held strands from the build, so it asks to keep
    // the upload, and its source stays at serial 1 for when the strands return.
    s.builder.storeStrandLayer(1, DisplayGeometry{}, s.inputs, true);
    EXPECT_TRUE(s.builder.layer(1).keepPrevious);
    EXPECT_TRUE(s.builder.sourceState(1).kept);
    EXPECT_EQ(s.builder.sourceState(1).source, 1u);
    // Starts the next frame: the flags of the last one are cleared, and with equal keys the build
    // doesn't fill layer 1 again. The second empty store then finds the layer already kept and
    // raises nothing.
    s.builder.build(s.inputs, s.settings);
    s.builder.storeStrandLayer(1, DisplayGeometry{}, s.inputs, true);
    EXPECT_FALSE(s.builder.layer(1).keepPrevious);
    EXPECT_FALSE(s.builder.layer(1).geometryChanged);
    // Without keepWhenEmpty, or in a layer that never held strands: stored empty, not kept.
    s.builder.storeStrandLayer(0, DisplayGeometry{}, s.inputs, true);
    EXPECT_FALSE(s.builder.layer(0).keepPrevious);
    s.builder.storeStrandLayer(1, DisplayGeometry{}, s.inputs, false);
    EXPECT_FALSE(s.builder.layer(1).keepPrevious);
    EXPECT_EQ(s.builder.sourceState(1).source, 0u);
}

TEST(DisplayBuilder, StrandLayerChangesFollowSerialsAndKeys) {
    Scene s;
    // Captures the scene by reference: the lines are made of the strands that s.inputs holds at
    // the time of the call, which matters once they are replaced below.
    const auto lines = [&](bool lit, std::shared_ptr<const StrandColors> colors) {
        DisplayGeometry g;
        g.lines = std::make_shared<const StrandLines>(s.inputs.strands, s.inputs.scalp, lit,
                                                      std::move(colors));
        return g;
    };
    // With no source remembered yet, the first store gives no list; the second has the same serial
    // and the same kind of lines, so its list says that nothing changed.
    s.builder.storeStrandLayer(1, lines(true, nullptr), s.inputs, false);
    EXPECT_FALSE(s.builder.layer(1).changes);
    s.builder.storeStrandLayer(1, lines(true, nullptr), s.inputs, false);
    ASSERT_TRUE(s.builder.layer(1).changes);
    EXPECT_TRUE(s.builder.layer(1).changes->nothingChanged());
    // Another source key (colours present, unlit): a whole upload.
    s.builder.storeStrandLayer(1, lines(true, std::make_shared<StrandColors>()), s.inputs, false);
    EXPECT_FALSE(s.builder.layer(1).changes);
    s.builder.storeStrandLayer(1, lines(false, nullptr), s.inputs, false);
    EXPECT_FALSE(s.builder.layer(1).changes);
    // No identity: stored plainly, no source remembered.
    s.inputs.strandsIdentity = 0;
    s.builder.storeStrandLayer(1, lines(false, nullptr), s.inputs, false);
    EXPECT_EQ(s.builder.sourceState(1).source, 0u);
    // Another topology under the successor serial: a whole upload.
    s.inputs.strandsIdentity = 1;
    // Makes serial 1 the source again, which the store without identity had cleared; otherwise the
    // last check would pass for want of a source and not because of the topology.
    s.builder.storeStrandLayer(1, lines(false, nullptr), s.inputs, false);
    s.inputs.strands = test::countedStrands({4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 4});
    s.inputs.strandsIdentity = 2;
    s.inputs.previousStrandsIdentity = 1;
    s.inputs.strandChanges = std::make_shared<StrandChanges>(std::vector<uint32_t>{0});
    s.builder.storeStrandLayer(1, lines(false, nullptr), s.inputs, false);
    EXPECT_FALSE(s.builder.layer(1).changes);
}

TEST(DisplayBuilder, InvalidateGroupForgetsItsKeysAndSources) {
    Scene s;
    s.builder.build(s.inputs, s.settings);
    EXPECT_NE(s.builder.sourceState(1).source, 0u);
    s.builder.invalidateGroup(0);
    EXPECT_EQ(s.builder.groupKey(0), ~uint64_t{0});
    EXPECT_EQ(s.builder.lineKey(), ~uint64_t{0});
    EXPECT_EQ(s.builder.sourceState(1).source, 0u);
    // groupChanged also stores the key it is given, so the same key is new once and known the
    // second time. It leaves 5 as the key of group 3 for the check at the end.
    EXPECT_TRUE(s.builder.groupChanged(3, 5));
    EXPECT_FALSE(s.builder.groupChanged(3, 5));
    EXPECT_FLOAT_EQ(s.builder.build(s.inputs, s.settings).guidePointSize, 10.0f);
    // The build replaces a key it did not make.
    EXPECT_TRUE(s.builder.frame().groupRebuilt[3]);
}

// Guides, a selection, part lines, flow and clump centres, for the groups drawn over the groom.
struct OverlayScene {
    DisplayInputs inputs;
    DisplaySettings settings;
    DisplayBuilder builder;

    OverlayScene() {
        inputs.hierarchy = test::threeLevelHierarchy();
        inputs.guidesVersion = 1;
        inputs.selectionWeights = [] { return std::map<uint64_t, float>{{10, 1.0f}, {30, 0.5f}}; };
        inputs.selectionVersion = 1;
        inputs.scalp = test::gridScalp(500);
        // flowWithPinAt reads inputs.scalp to place the pin, so the scalp has to be set first.
        inputs.flow = flowWithPinAt(0.3f);
        auto parts = std::make_shared<PartLines>();
        parts->points = {{{0, 0, 0}, {0.1f, 0, 0}}};
        parts->contentKey = 5;
        inputs.parts = parts;
        inputs.clumpCenters =
            std::make_shared<const std::vector<Vec3f>>(std::vector<Vec3f>{{0.1f, 0, 0.1f}});
    }
    std::shared_ptr<const FlowField> flowWithPinAt(float x) const {
        FlowSet set;
        set.pins.push_back(test::pinAt(*inputs.scalp, {x, 0, 0.1f}, {1, 0, 0}, -1, 0));
        return std::make_shared<const FlowField>(set, *inputs.scalp);
    }
};

TEST(DisplayBuilder, OverlayGroupsRebuildOnlyWhenTheirKeysChange) {
    using Change = std::function<void(OverlayScene&)>;
    struct Row {
        std::string name;
        Change change;
        std::set<uint32_t> rebuilt;
    };
    // Each set holds the groups expected to rebuild: 2 guides, 3 selection, 4 part lines, 5 flow.
    // Smoothing and hidden groups touch both 2 and 3, as the selection draws the same curves;
    // dots, colours and the active level touch 2 alone. Hiding the guides also empties the part
    // lines.
    const Row rows[] = {
        {"nothing", [](OverlayScene&) {}, {}},
        {"guides edited", [](OverlayScene& s) { ++s.inputs.guidesVersion; }, {2, 3}},
        {"selection", [](OverlayScene& s) { ++s.inputs.selectionVersion; }, {3}},
        {"smoothing", [](OverlayScene& s) { s.settings.guideSmoothing = 2; }, {2, 3}},
        {"dot count", [](OverlayScene& s) { s.settings.guidePointCount = 3; }, {2}},
        {"dot mode", [](OverlayScene& s) { s.settings.guidePoints = 1; }, {2}},
        {"hidden groups", [](OverlayScene& s) { s.settings.hiddenGroups = "Fine"; }, {2, 3}},
        {"group colours", [](OverlayScene& s) { s.settings.groupColors = "Fine:#ffffff"; }, {2}},
        {"attribute", [](OverlayScene& s) { s.settings.guideAttribute = "len"; }, {2}},
        {"active level", [](OverlayScene& s) { s.settings.activeGuideLevel = 0; }, {2}},
        {"level-0 colour", [](OverlayScene& s) { s.settings.guideColor.y = 0.5f; }, {2}},
        {"palette off", [](OverlayScene& s) { s.settings.useGuidePalette = false; }, {2}},
        {"palette", [](OverlayScene& s) { s.settings.guidePalette[3].x = 0.5f; }, {2}},
        {"frozen colour", [](OverlayScene& s) { s.settings.frozenGuideColor.z = 0.1f; }, {2}},
        {"colour mode", [](OverlayScene& s) { s.settings.guideColorMode = 2; }, {2}},
        {"revision", [](OverlayScene& s) { ++s.settings.guideRevision; }, {2}},
        {"tubes", [](OverlayScene& s) { s.settings.showTubes = true; }, {2}},
        {"guides hidden", [](OverlayScene& s) { s.settings.showGuides = false; }, {2, 3, 4}},
        {"flow hidden", [](OverlayScene& s) { s.settings.showFlow = false; }, {5}},
        {"new part lines",
         [](OverlayScene& s) {
             auto parts = std::make_shared<PartLines>(*s.inputs.parts);
             parts->contentKey = 6;
             s.inputs.parts = parts;
         },
         {4}},
        {"new flow", [](OverlayScene& s) { s.inputs.flow = s.flowWithPinAt(0.35f); }, {5}},
        {"new scalp", [](OverlayScene& s) { s.inputs.scalp = test::gridScalp(600); }, {5}},
        {"clump centres copied",
         [](OverlayScene& s) {
             // Equal centres at another address don't rebuild, so the key depends on the values;
             // the next row moves the centre by 0.1 and does.
             s.inputs.clumpCenters =
                 std::make_shared<const std::vector<Vec3f>>(*s.inputs.clumpCenters);
         },
         {}},
        {"clump centres moved",
         [](OverlayScene& s) {
             s.inputs.clumpCenters =
                 std::make_shared<const std::vector<Vec3f>>(std::vector<Vec3f>{{0.2f, 0, 0.1f}});
         },
         {2}},
        {"tints and dot size",
         [](OverlayScene& s) {
             // These go into the layer colours and the frame's point size without a rebuild: size
             // 2 and width 1 give 3.
             s.settings.tubeColor = {0.1f, 0.1f, 0.1f, 1};
             s.settings.selectedGuideColor = {0.2f, 0.2f, 0.2f, 1};
             s.settings.softSelectedGuideColor = {0.3f, 0.3f, 0.3f, 1};
             s.settings.partColor = {0.4f, 0.4f, 0.4f, 1};
             s.settings.flowArrowColor = {0.5f, 0.5f, 0.5f, 1};
             s.settings.flowFieldColor = {0.6f, 0.6f, 0.6f, 1};
             s.settings.guideWidth = 1.0f;
             s.settings.guidePointSize = 2.0f;
         },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OverlayScene s;
        s.builder.build(s.inputs, s.settings);
        row.change(s);
        const DisplayFrame& frame = s.builder.build(s.inputs, s.settings);
        // Collected over all groups, so a group rebuilt without reason fails the row as well as
        // one left out.
        std::set<uint32_t> rebuilt;
        for (uint32_t g = 0; g < displayGroupCount; ++g)
            if (frame.groupRebuilt[g])
                rebuilt.insert(g);
        EXPECT_EQ(rebuilt, row.rebuilt);
        for (uint32_t i = 7; i <= 13; ++i)
            EXPECT_EQ(frame.layers[i].geometryChanged, row.rebuilt.count(frame.layers[i].group) > 0)
                << i;
        // Layer 7 keeps a white tint because the guide colours are part of its geometry, which is
        // why the colour rows above rebuild group 2.
        EXPECT_EQ(frame.layers[7].color, (DisplayRgba{1, 1, 1, 1}));
        EXPECT_EQ(frame.layers[8].color, s.settings.tubeColor);
        EXPECT_EQ(frame.layers[9].color, s.settings.selectedGuideColor);
        EXPECT_EQ(frame.layers[10].color, s.settings.softSelectedGuideColor);
        EXPECT_EQ(frame.layers[11].color, s.settings.partColor);
        EXPECT_EQ(frame.layers[12].color, s.settings.flowArrowColor);
        EXPECT_EQ(frame.layers[13].color, s.settings.flowFieldColor);
        EXPECT_EQ(frame.guidePointSize, s.settings.guidePointSize + s.settings.guideWidth);
    }
}

} // namespace
} // namespace velloran
