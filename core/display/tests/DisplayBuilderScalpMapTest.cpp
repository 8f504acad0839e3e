/*
 * Checks which edits rebuild the layer that shows a map's values as vertex colours on the scalp,
 * and what colour comes out. Each row builds a fresh MapScene, applies one change, builds again
 * and compares the flag of group 7, the state of the layer and the colour of point 1.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "displayFixtures.h"
#include "guideFixtures.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velloran {
namespace {

constexpr uint32_t mapLayer = 15;

// A 4-channel map on the square scalp, point i holding (0.1 i, 0.2, 0.3, 0.9 - 0.1 i).
struct MapScene {
    DisplayInputs inputs;
    DisplaySettings settings;
    DisplayBuilder builder;

    MapScene() {
        inputs.scalp = test::squareScalp();
        ScalpMapView& map = inputs.scalpMap;
        map.name = "density";
        map.kind = "texture";
        map.channels = 4;
        map.channel = "r";
        std::vector<float> values;
        // Values are interleaved by point, so 4 points with 4 channels make 16 floats. Point 1
        // holds (0.1, 0.2, 0.3, 0.8), four different numbers, so its colour tells which channel
        // was read.
        for (int i = 0; i < 4; ++i)
            values.insert(values.end(), {0.1f * static_cast<float>(i), 0.2f, 0.3f,
                                         0.9f - 0.1f * static_cast<float>(i)});
        map.values = std::make_shared<const std::vector<float>>(std::move(values));
        map.revision = 7;
    }
};

TEST(DisplayBuilderScalpMap, RebuildsForAnotherMapChannelOrScalp) {
    using Step = std::function<void(MapScene&)>;
    struct Row {
        std::string name;
        Step change;
        bool rebuilt;
        Vec3f secondPoint; // its colour after the second build; 0 0 0 with nothing drawn
        bool drawn = true;
    };
    // A single channel is drawn as grey: r gives 0.1 and a gives 0.8 three times, while rgb is
    // taken as it stands. Rows that draw nothing still count as rebuilt, because the layer goes
    // from filled to empty.
    const Row rows[] = {
        {"nothing", [](MapScene&) {}, false, {0.1f, 0.1f, 0.1f}},
        // A texture map's revision stays when only the viewed channel changes.
        {"channel r to a",
         [](MapScene& s) { s.inputs.scalpMap.channel = "a"; },
         true,
         {0.8f, 0.8f, 0.8f}},
        {"channel r to rgb",
         [](MapScene& s) { s.inputs.scalpMap.channel = "rgb"; },
         true,
         {0.1f, 0.2f, 0.3f}},
        {"one channel", [](MapScene& s) { s.inputs.scalpMap.channels = 1; }, true, {}, false},
        {"new revision",
         [](MapScene& s) { ++s.inputs.scalpMap.revision; },
         true,
         {0.1f, 0.1f, 0.1f}},
        {"no map", [](MapScene& s) { s.inputs.scalpMap.name.clear(); }, true, {}, false},
        {"another scalp",
         [](MapScene& s) {
             std::vector<Vec3f> points = s.inputs.scalp->points();
             // Point 2 moves, not point 1 whose colour is checked; the point count is kept, so the
             // map's values still fit.
             points[2].y = 0.5f;
             s.inputs.scalp =
                 std::make_shared<const ScalpMesh>(points, s.inputs.scalp->triangles());
         },
         true,
         {0.1f, 0.1f, 0.1f}},
        {"settings are not read",
         [](MapScene& s) {
             s.settings.strandColor = {1, 0, 0};
         },
         false,
         {0.1f, 0.1f, 0.1f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MapScene s;
        s.builder.build(s.inputs, s.settings);
        row.change(s);
        const DisplayFrame& frame = s.builder.build(s.inputs, s.settings);
        EXPECT_EQ(frame.groupRebuilt[7], row.rebuilt);
        const DisplayLayer& layer = s.builder.layer(mapLayer);
        EXPECT_EQ(layer.geometryChanged, row.rebuilt);
        EXPECT_EQ(layer.color, (DisplayRgba{1, 1, 1, 1}));
        // An ASSERT, because colorOf must not read a layer that turned out empty; a failure here
        // ends the whole test, later rows included.
        ASSERT_EQ(layer.hasContent, row.drawn);
        if (row.drawn)
            test::expectNear(test::colorOf(*layer.geometry, 1), row.secondPoint);
    }
}

} // namespace
} // namespace velloran
