/*
 * Checks when the strand tube layer (16) is rebuilt. Each row sets up a StrandMeshScene, builds,
 * makes one change and builds again, then compares the flag of group 8, the vertex count, the tint
 * and, if something is drawn, a vertex colour.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "displayFixtures.h"
#include "guideFixtures.h"
#include "meshLayerFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velloran {
namespace {

constexpr uint32_t meshLayer = 16;

// One tube source of a 2-point strand (4 sides: 9 vertices), shown.
struct StrandMeshScene {
    DisplayInputs inputs;
    DisplaySettings settings;
    DisplayBuilder builder;

    StrandMeshScene() {
        inputs.strandMeshes = {test::meshSourceOf(test::countedStrands({2}), 0, 4)};
        inputs.strandMeshVersion = 1;
        // Both switches have to be on; the rows turn off one at a time, and either alone empties
        // the layer.
        settings.showStrandMesh = true;
        settings.strandMeshOption = true;
    }
};

TEST(DisplayBuilderStrandMesh, RebuildsOnNewMeshesSwitchesAndColourWhileShown) {
    using Step = std::function<void(StrandMeshScene&)>;
    struct Row {
        std::string name;
        Step setup;
        Step change;
        bool rebuilt;
        uint64_t vertices;
    };
    const Step none = [](StrandMeshScene&) {};
    // The strand colour is written into the vertices, so a new one means a rebuild, but only while
    // there is a mesh to show; when hidden or without meshes, just the tint of the layer changes.
    const Step recolour = [](StrandMeshScene& s) { s.settings.strandColor = {0.1f, 0.2f, 0.3f}; };
    const Step optionOff = [](StrandMeshScene& s) { s.settings.strandMeshOption = false; };
    // New meshes are recognised by strandMeshVersion: raising it rebuilds the layer although the
    // list itself is the same.
    const Row rows[] = {
        {"nothing", none, none, false, 9},
        {"strand colour while shown", none, recolour, true, 9},
        {"strand colour while hidden", optionOff, recolour, false, 0},
        {"strand colour without meshes", [](StrandMeshScene& s) { s.inputs.strandMeshes.clear(); },
         recolour, false, 0},
        {"option off", none, optionOff, true, 0},
        {"mesh display off", none, [](StrandMeshScene& s) { s.settings.showStrandMesh = false; },
         true, 0},
        {"new meshes", none, [](StrandMeshScene& s) { ++s.inputs.strandMeshVersion; }, true, 9},
        {"stroke mode 2 while stroking", [](StrandMeshScene& s) { s.settings.strokeDisplay = 2; },
         [](StrandMeshScene& s) { s.inputs.stroking = true; }, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StrandMeshScene s;
        row.setup(s);
        s.builder.build(s.inputs, s.settings);
        row.change(s);
        const DisplayFrame& frame = s.builder.build(s.inputs, s.settings);
        EXPECT_EQ(frame.groupRebuilt[8], row.rebuilt);
        const DisplayLayer& layer = s.builder.layer(meshLayer);
        EXPECT_EQ(layer.geometryChanged, row.rebuilt);
        EXPECT_EQ(layer.vertexCount, row.vertices);
        const Vec3f& c = s.settings.strandColor;
        EXPECT_EQ(layer.color, (DisplayRgba{c.x, c.y, c.z, 1.0f}));
        // An empty layer has no vertex 0 to read a colour from.
        if (row.vertices > 0) {
            EXPECT_EQ(test::colorOf(*layer.geometry, 0), c);
        }
    }
}

} // namespace
} // namespace velloran
