/*
 * Checks the overlay layers of part lines (11), flow arrows (12) and flow field ticks (13) by
 * exact vertex counts, and the switches and inputs that empty them. Both tests take their inputs
 * from partsAndFlowInputs and use a new builder for each case, so the geometry counts as changed
 * every time. expectPlainOverlay holds what the three layers have in common, filled or empty.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "guideFixtures.h"
#include "guides/FlowField.h"
#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

std::shared_ptr<const PartLines> twoPartLines() {
    auto parts = std::make_shared<PartLines>();
    // The second line has a single point and so no segment: layer 11 gets its 3 vertices and 4
    // indices from the first line alone.
    parts->points = {{{0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0}}, {{0.5f, 0, 0.5f}}};
    parts->contentKey = 77;
    return parts;
}

DisplayInputs partsAndFlowInputs(uint64_t scalpPoints) {
    DisplayInputs inputs;
    inputs.scalp = test::gridScalp(scalpPoints);
    inputs.flow =
        std::make_shared<const FlowField>(test::twoLinesThreeSinks(*inputs.scalp), *inputs.scalp);
    inputs.parts = twoPartLines();
    return inputs;
}

void expectPlainOverlay(const DisplayLayer& layer) {
    // An ASSERT in a helper returns from the helper only, but it keeps the lines below from
    // reading a null geometry.
    ASSERT_TRUE(layer.geometry);
    EXPECT_TRUE(layer.geometry->overlay);
    EXPECT_FALSE(layer.geometry->triangles);
    EXPECT_TRUE(layer.geometry->colors.empty());
    EXPECT_TRUE(layer.geometry->normals.empty());
    EXPECT_TRUE(layer.geometryChanged);
}

TEST(DisplayBuilderPartsAndFlow, PartLinesPinsSinksAndTicksOnGridScalps) {
    struct Case {
        uint64_t points;
        uint64_t ticks;
    };
    // 2999 points give a tick each; 4499 give 2250, the half rounded up, as taking points 0, 2 and
    // so on to 4498 does.
    for (const Case& c : {Case{2999, 2999}, Case{4499, 2250}}) {
        SCOPED_TRACE(c.points);
        DisplaySettings settings;
        settings.partColor = {0.9f, 0.1f, 0.1f, 1};
        DisplayBuilder builder;
        const DisplayFrame& frame = builder.build(partsAndFlowInputs(c.points), settings);
        for (uint32_t i : {11u, 12u, 13u})
            expectPlainOverlay(frame.layers[i]);
        EXPECT_EQ(frame.layers[11].vertexCount, 3u);
        EXPECT_EQ(frame.layers[11].geometry->indices.size(), 4u);
        // Lines of 3 and 2 pins: 19 and 13 smoothed points with heads; a part's streamlines
        // of 12 points and the converging sink's and whorl's of 25, each with a head, after
        // their 49-point circles.
        EXPECT_EQ(frame.layers[12].vertexCount,
                  22u + 16u + (49u + 6u * 15u) + 2u * (49u + 6u * 28u));
        // A line and its head are separate spans: the two pin lines make 4, and each of the three
        // circles makes 1 + 6 x 2 = 13 with its streamlines.
        EXPECT_EQ(test::polylineSpans(*frame.layers[12].geometry).size(), 4u + 3u * 13u);
        EXPECT_EQ(frame.layers[13].vertexCount, 5u * c.ticks);
        EXPECT_EQ(frame.layers[11].color, settings.partColor);
        EXPECT_EQ(frame.layers[12].color, settings.flowArrowColor);
        EXPECT_EQ(frame.layers[13].color, settings.flowFieldColor);
    }
}

TEST(DisplayBuilderPartsAndFlow, SwitchesAndMissingInputsStoreEmptyLayers) {
    const DisplayInputs full = partsAndFlowInputs(2999);
    struct Case {
        const char* name;
        bool showGuides;
        bool showFlow;
        bool withFlow;
        bool withScalp;
        bool parts;
        bool flow;
    };
    // Without a scalp the part lines remain, since they carry their own points, while arrows and
    // ticks both go.
    const Case cases[] = {
        {"everything", true, true, true, true, true, true},
        {"guides off hide the parts only", false, true, true, true, false, true},
        {"flow off", true, false, true, true, true, false},
        {"no flow field", true, true, false, true, true, false},
        {"no scalp", true, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayInputs inputs = full;
        if (!c.withFlow)
            inputs.flow.reset();
        if (!c.withScalp)
            inputs.scalp.reset();
        DisplaySettings settings;
        settings.showGuides = c.showGuides;
        settings.showFlow = c.showFlow;
        DisplayBuilder builder;
        const DisplayFrame& frame = builder.build(inputs, settings);
        EXPECT_EQ(frame.layers[11].hasContent, c.parts);
        EXPECT_EQ(frame.layers[12].hasContent, c.flow);
        EXPECT_EQ(frame.layers[13].hasContent, c.flow);
        // A layer without content still stores a geometry object with its overlay flag set.
        for (uint32_t i : {11u, 12u, 13u})
            expectPlainOverlay(frame.layers[i]);
    }
}

} // namespace
} // namespace velloran
