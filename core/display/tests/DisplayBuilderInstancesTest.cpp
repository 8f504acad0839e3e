/*
 * Builds displays of strands that carry instances and checks which layer an instance lands in,
 * when the layers are built again, and how they follow a moved scalp. InstanceScene keeps inputs,
 * settings and builder together; a test edits the inputs between builds, then reads the layers and
 * the rebuilt flag of group 1. The builder carries keys and caches from one build to the next, so
 * the first build sets the baseline and the next shows the effect of the edit.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "displayFixtures.h"
#include "graph/FollowCarry.h"
#include "graph/StrandChanges.h"
#include "guideFixtures.h"
#include "mesh/ScalpMesh.h"
#include "meshLayerFixtures.h"
#include "strands/InstanceSet.h"
#include "strands/builtinPrototypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velloran {
namespace {

// Layers 4, 5 and 6 belong to group 1 and are rebuilt together: markers for instances whose
// prototype has no usable mesh, rigid meshes, and the baked mesh of scales and strand-bent
// instances.
constexpr uint32_t markersLayer = 4;
constexpr uint32_t meshesLayer = 5;
constexpr uint32_t scaleLayer = 6;

// The square scalp moved up by dy.
std::shared_ptr<const ScalpMesh> raisedScalp(float dy) {
    std::vector<Vec3f> points = test::squareScalp()->points();
    for (Vec3f& p : points)
        p.y += dy;
    return std::make_shared<const ScalpMesh>(std::move(points), test::squareScalp()->triangles());
}

uint64_t builtinScaleVertices() { return builtinPrototype("velloran:scale")->positions.size(); }

// Four strands of 3 points (ids 100 to 103): a built-in mesh instance on 100, an instance of a
// prototype nothing supplies on 101, a scale on 102, nothing on 103.
struct InstanceScene {
    DisplayInputs inputs;
    DisplaySettings settings;
    DisplayBuilder builder;

    InstanceScene() {
        auto strands = test::countedStrands({3, 3, 3, 3});
        auto set = std::make_shared<InstanceSet>();
        // Specs refer to this list by index: specs 0 and 2 keep the default and get the built-in
        // mesh at 0, while spec 1 names host:leaf, which has no mesh until a test puts one in
        // inputs.prototypes.
        set->prototypes = {"velloran:scale", "host:leaf"};
        set->specs.resize(3);
        set->specs[0].strandId = 100;
        set->specs[1].strandId = 101;
        set->specs[1].prototype = 1;
        set->specs[2].strandId = 102;
        set->specs[2].isScale = true;
        strands->instances = set;
        inputs = test::strandInputs(strands);
    }

    // Copies the instance set and the strand set before editing, so the sets an earlier build was
    // given stay as they were. Serial and version are left alone: after a build, the caller raises
    // strandsVersion to announce the edit.
    void editSpecs(const std::function<void(InstanceSet&)>& edit) {
        auto set = std::make_shared<InstanceSet>(*inputs.strands->instances);
        edit(*set);
        auto strands = std::make_shared<StrandSet>(*inputs.strands);
        strands->instances = set;
        inputs.strands = strands;
    }

    // The next evaluation: a copy of the strands (the same instances) under the next serial.
    void evaluate(bool attributesOnly, float widthFactor = 1.0f) {
        auto next = std::make_shared<StrandSet>(*inputs.strands);
        if (widthFactor != 1.0f)
            for (float& w : next->widths.mutate(next->arrayMutex))
                w *= widthFactor;
        // The list names strand 0 and the new serial points back to the last one, which makes this
        // a direct successor; with attributesOnly set the builder may then keep the instance
        // layers.
        auto changes = std::make_shared<StrandChanges>(std::vector<uint32_t>{0});
        changes->attributesOnly = attributesOnly;
        inputs.strands = next;
        inputs.previousStrandsIdentity = inputs.strandsIdentity;
        ++inputs.strandsIdentity;
        ++inputs.strandsVersion;
        inputs.strandChanges = changes;
    }

    const DisplayGeometry& geometry(uint32_t layer) const { return *builder.layer(layer).geometry; }
};

TEST(DisplayBuilderInstances, MarkersMeshesAndScales) {
    InstanceScene s;
    const DisplayFrame& frame = s.builder.build(s.inputs, s.settings);
    EXPECT_TRUE(frame.groupRebuilt[1]);
    // The unknown prototype's instance is a marker; the scale is in layer 6 only.
    EXPECT_EQ(s.builder.layer(markersLayer).vertexCount, 6u);
    // One marker has 6 vertices and 24 indices, so these totals mean that a single instance, the
    // one on 101, became a marker.
    EXPECT_EQ(s.geometry(markersLayer).indices.size(), 24u);
    EXPECT_EQ(s.builder.layer(meshesLayer).vertexCount, builtinScaleVertices());
    EXPECT_TRUE(s.geometry(meshesLayer).surface);
    EXPECT_TRUE(s.builder.layer(scaleLayer).hasContent);
    EXPECT_TRUE(s.geometry(scaleLayer).triangles);
    EXPECT_TRUE(s.builder.scaleMeshCache().previous);
    // The marker stands on the tip of strand 101.
    test::expectNear(test::positionOf(s.geometry(markersLayer), 3), {1, 2, 0.2f});
    EXPECT_EQ(s.builder.layer(markersLayer).color, s.settings.instanceColor);
    EXPECT_EQ(s.builder.layer(meshesLayer).color, s.settings.instanceColor);

    // A strand-bent instance is baked into the scale mesh too, never drawn in layers 4 and 5.
    const uint64_t scaleVertices = s.builder.layer(scaleLayer).vertexCount;
    // The bent spec keeps the default prototype, so without its deform flag it would add a second
    // built-in mesh to layer 5; the unchanged counts below show that it went to layer 6 instead.
    s.editSpecs([](InstanceSet& set) {
        InstanceSpec bent;
        bent.strandId = 103;
        bent.deform = true;
        set.specs.push_back(bent);
    });
    ++s.inputs.strandsVersion;
    s.builder.build(s.inputs, s.settings);
    EXPECT_EQ(s.builder.layer(markersLayer).vertexCount, 6u);
    EXPECT_EQ(s.builder.layer(meshesLayer).vertexCount, builtinScaleVertices());
    EXPECT_GT(s.builder.layer(scaleLayer).vertexCount, scaleVertices);

    // Only scales: layers 4 and 5 empty, 6 filled.
    s.editSpecs(
        [](InstanceSet& set) { set.specs.erase(set.specs.begin(), set.specs.begin() + 2); });
    // The specs erased were the rigid mesh on 100 and the marker on 101; the scale on 102 and the
    // bent instance on 103 remain, and both belong to layer 6.
    ++s.inputs.strandsVersion;
    s.builder.build(s.inputs, s.settings);
    EXPECT_FALSE(s.builder.layer(markersLayer).hasContent);
    EXPECT_FALSE(s.builder.layer(meshesLayer).hasContent);
    EXPECT_TRUE(s.builder.layer(scaleLayer).hasContent);
}

TEST(DisplayBuilderInstances, RebuildsOnlyWhenThePlacementOrItsInputsChange) {
    using Step = std::function<void(InstanceScene&)>;
    using Check = std::function<void(const InstanceScene&)>;
    struct Row {
        std::string name;
        Step setup;  // before the first build
        Step change; // before the second
        bool rebuilt;
        Check check = [](const InstanceScene&) {};
    };
    const Step none = [](InstanceScene&) {};
    const Step byWidth = [](InstanceScene& s) {
        s.editSpecs([](InstanceSet& set) { set.specs[0].scaleByWidth = true; });
    };
    const Check cleared = [](const InstanceScene& s) {
        // Hiding is itself a rebuild: the layers are stored empty and flagged as changed, so that
        // the old geometry is replaced, and the scale cache is dropped too.
        for (const uint32_t i : {markersLayer, meshesLayer, scaleLayer}) {
            EXPECT_FALSE(s.builder.layer(i).hasContent) << i;
            EXPECT_TRUE(s.builder.layer(i).geometryChanged) << i;
        }
        EXPECT_FALSE(s.builder.scaleMeshCache().previous);
    };
    // Doubled widths matter in the byWidth row, where they alter the size of the instance on
    // strand 100; without a spec that scales by width, an attributes-only successor leaves the
    // layers as they are. A new version under the same serial is no successor and rebuilds.
    const Row rows[] = {
        {"nothing", none, none, false},
        {"instances hidden", none, [](InstanceScene& s) { s.settings.showInstances = false; }, true,
         cleared},
        {"stroke mode 2 while stroking", [](InstanceScene& s) { s.settings.strokeDisplay = 2; },
         [](InstanceScene& s) { s.inputs.stroking = true; }, true, cleared},
        {"stroking in stroke mode 1", none, [](InstanceScene& s) { s.inputs.stroking = true; },
         false},
        {"successor changing attributes only", none, [](InstanceScene& s) { s.evaluate(true); },
         false},
        {"successor changing more", none, [](InstanceScene& s) { s.evaluate(false); }, true},
        {"same serial, new version", none, [](InstanceScene& s) { ++s.inputs.strandsVersion; },
         true},
        {"by width, widths kept", byWidth, [](InstanceScene& s) { s.evaluate(true); }, false},
        {"by width, widths changed", byWidth, [](InstanceScene& s) { s.evaluate(true, 2.0f); },
         true},
        {"widths changed, none by width", none, [](InstanceScene& s) { s.evaluate(true, 2.0f); },
         false},
        {"scalp moved under the scales", none,
         [](InstanceScene& s) { s.inputs.scalp = raisedScalp(0.5f); }, true},
        {"a host prototype appears", none,
         [](InstanceScene& s) {
             // The instance on 101 now has a mesh: its marker goes, and its 4 vertices join those
             // of the built-in mesh in layer 5.
             s.inputs.prototypes["host:leaf"] =
                 std::make_shared<const InstancePrototype>(test::prototypeOf(2, 4));
         },
         true,
         [](const InstanceScene& s) {
             EXPECT_FALSE(s.builder.layer(markersLayer).hasContent);
             EXPECT_EQ(s.builder.layer(meshesLayer).vertexCount, builtinScaleVertices() + 4);
         }},
        {"instance colour", none,
         [](InstanceScene& s) {
             // The colour is a tint of the layer and not part of its geometry, so both layers take
             // it on without a rebuild.
             s.settings.instanceColor = {0.1f, 0.2f, 0.3f, 0.4f};
         },
         false,
         [](const InstanceScene& s) {
             EXPECT_EQ(s.builder.layer(markersLayer).color, (DisplayRgba{0.1f, 0.2f, 0.3f, 0.4f}));
             EXPECT_EQ(s.builder.layer(meshesLayer).color, (DisplayRgba{0.1f, 0.2f, 0.3f, 0.4f}));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InstanceScene s;
        row.setup(s);
        // The first build on a fresh builder makes the keys that the second is compared with;
        // without it the "nothing" row would report a rebuild.
        s.builder.build(s.inputs, s.settings);
        row.change(s);
        s.builder.build(s.inputs, s.settings);
        EXPECT_EQ(s.builder.frame().groupRebuilt[1], row.rebuilt);
        for (const uint32_t i : {markersLayer, meshesLayer, scaleLayer})
            EXPECT_EQ(s.builder.layer(i).geometryChanged, row.rebuilt) << i;
        row.check(s);
    }
}

TEST(DisplayBuilderInstances, HostPrototypeRevisionsRebuild) {
    InstanceScene s;
    auto leaf = std::make_shared<InstancePrototype>(test::prototypeOf(2, 4));
    s.inputs.prototypes["host:leaf"] = leaf;
    s.builder.build(s.inputs, s.settings);
    auto changed = std::make_shared<InstancePrototype>(*leaf);
    changed->hash = 2;
    s.inputs.prototypes["host:leaf"] = changed;
    EXPECT_TRUE(s.builder.build(s.inputs, s.settings).groupRebuilt[1]);
    // An unusable one is a marker again.
    auto unusable = std::make_shared<InstancePrototype>(*leaf);
    unusable->hash = 3;
    unusable->valid = false;
    s.inputs.prototypes["host:leaf"] = unusable;
    s.builder.build(s.inputs, s.settings);
    EXPECT_EQ(s.builder.layer(markersLayer).vertexCount, 6u);
}

TEST(DisplayBuilderInstances, FollowingCarriesOnlyTheStrandsWithInstances) {
    InstanceScene s;
    // Each carry runs from the unmoved square scalp to the raised one, so offsets don't add up: a
    // tip at y 2 goes to 3 for dy 1 and to 4, not 5, for dy 2. It also takes inputs.strands, so it
    // has to be called again after evaluate.
    const auto carryTo = [&](float dy) {
        s.inputs.scalp = raisedScalp(dy);
        s.inputs.followCarry = std::make_shared<const FollowCarry>(
            s.inputs.strands, test::squareScalp(), s.inputs.scalp);
    };
    carryTo(1.0f);
    s.builder.build(s.inputs, s.settings);
    // Holding this pointer keeps the first subset alive, so a later subset can't reuse its address
    // and the pointer comparisons below are reliable. Strand 103 has no instance and is left out.
    const std::shared_ptr<const StrandSet> subset = s.builder.followedSubset();
    ASSERT_TRUE(subset);
    EXPECT_EQ(subset->ids.get(), (std::vector<uint64_t>{100, 101, 102}));
    test::expectNear(test::positionOf(s.geometry(markersLayer), 3), {1, 3, 0.2f});

    // The scalp moves on: carried again from the same copy.
    carryTo(2.0f);
    EXPECT_TRUE(s.builder.build(s.inputs, s.settings).groupRebuilt[1]);
    EXPECT_EQ(s.builder.followedSubset(), subset);
    test::expectNear(test::positionOf(s.geometry(markersLayer), 3), {1, 4, 0.2f});

    // Another strand set: copied afresh.
    s.evaluate(false);
    carryTo(2.0f);
    s.builder.build(s.inputs, s.settings);
    ASSERT_TRUE(s.builder.followedSubset());
    EXPECT_NE(s.builder.followedSubset(), subset);

    s.inputs.followCarry.reset();
    // The scalp in the inputs is still raised by 2, yet the tip returns to y 2: the carry moves
    // the instances, not the scalp mesh.
    EXPECT_TRUE(s.builder.build(s.inputs, s.settings).groupRebuilt[1]);
    EXPECT_FALSE(s.builder.followedSubset());
    test::expectNear(test::positionOf(s.geometry(markersLayer), 3), {1, 2, 0.2f});
}

} // namespace
} // namespace velloran
