/*
 * Checks how guide weights are split into the layer of selected guides (9) and that of softly
 * selected ones (10), and when the two are built again. The weights come through a callback that
 * the builder does not call on every build, so selectionVersion has to be raised after a change.
 * Guides are recognised by the point counts of their curves.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "guideFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace velloran {
namespace {

using Weights = std::map<uint64_t, float>;

// The curve lengths of a selection layer, in drawing order.
std::vector<uint64_t> selectedCurves(const DisplayBuilder& builder, uint32_t layer) {
    std::vector<uint64_t> counts;
    for (const test::PolylineSpan& s : test::polylineSpans(*builder.layer(layer).geometry))
        counts.push_back(s.count);
    return counts;
}

TEST(DisplayBuilderSelection, WeightsSplitTheSelectionIntoTwoLayers) {
    struct Case {
        std::string name;
        Weights weights;
        std::string hidden;
        std::vector<uint64_t> selected;
        std::vector<uint64_t> soft;
    };
    // Guides 10 and 20 draw 9 points (3 smoothed), 30 and 40 2; 50 sits at level 8 and 60 in a
    // group that does not exist: both still drawn here.
    const Case cases[] = {
        {"1 and 0.5", {{10, 1.0f}, {30, 0.5f}}, "", {9}, {2}},
        {"0.999 selected, 0.998 soft", {{20, 0.999f}, {40, 0.998f}}, "", {9}, {2}},
        {"ascending ids", {{40, 1.0f}, {10, 1.0f}}, "", {9, 2}, {}},
        {"ids without a guide skipped", {{12345, 1.0f}, {30, 0.2f}}, "", {}, {2}},
        {"hidden groups skipped", {{10, 1.0f}, {30, 1.0f}}, "Fine", {9}, {}},
        {"no level limit, missing groups drawn", {{50, 1.0f}, {60, 0.3f}}, "", {2}, {2}},
        {"nothing selected", {}, "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hierarchy = test::threeLevelHierarchy();
        // Groups 4 to 9 form a chain, each the child of the one before, which puts guide 50 in
        // group 9 far below the three levels of the fixture.
        for (uint32_t g = 4; g <= 9; ++g)
            test::appendGroup(*hierarchy, g, ("Deep" + std::to_string(g)).c_str(), g - 1);
        test::appendGuide(*hierarchy, 50, 9, 0, {{0.7f, 0, 0.1f}, {0.7f, 0.2f, 0.1f}});
        test::appendGuide(*hierarchy, 60, 999, 0, {{0.8f, 0, 0.1f}, {0.8f, 0.2f, 0.1f}});
        DisplayInputs inputs;
        inputs.hierarchy = hierarchy;
        inputs.selectionWeights = [w = c.weights] { return w; };
        DisplaySettings settings;
        settings.hiddenGroups = c.hidden;
        DisplayBuilder builder;
        builder.build(inputs, settings);
        EXPECT_EQ(selectedCurves(builder, 9), c.selected);
        EXPECT_EQ(selectedCurves(builder, 10), c.soft);
        EXPECT_TRUE(builder.layer(9).geometry->overlay);
        EXPECT_TRUE(builder.layer(10).geometry->overlay);
        EXPECT_TRUE(builder.layer(9).geometry->colors.empty());
    }
}

TEST(DisplayBuilderSelection, RebuiltOnlyForItsOwnKey) {
    DisplayInputs inputs;
    inputs.hierarchy = test::threeLevelHierarchy();
    int calls = 0;
    Weights weights{{10, 1.0f}};
    // Captures by reference, so a later assignment to weights changes what the callback returns;
    // calls counts how often the builder asks.
    inputs.selectionWeights = [&] {
        ++calls;
        return weights;
    };
    DisplaySettings settings;
    DisplayBuilder builder;
    builder.build(inputs, settings);
    EXPECT_EQ(calls, 1);
    builder.build(inputs, settings);
    EXPECT_EQ(calls, 1);
    weights = {{20, 0.5f}};
    ++inputs.selectionVersion;
    // The frame belongs to the builder, so this reference also shows the results of the later
    // builds below.
    const DisplayFrame& frame = builder.build(inputs, settings);
    EXPECT_EQ(calls, 2);
    for (uint32_t g = 0; g < displayGroupCount; ++g)
        EXPECT_EQ(frame.groupRebuilt[g], g == 3) << g;
    EXPECT_EQ(selectedCurves(builder, 10), (std::vector<uint64_t>{9}));
    // Tints follow without a rebuild; hiding the guides empties both layers.
    settings.selectedGuideColor = {0, 1, 0, 1};
    settings.softSelectedGuideColor = {0, 0, 1, 1};
    builder.build(inputs, settings);
    EXPECT_FALSE(frame.groupRebuilt[3]);
    EXPECT_EQ(frame.layers[9].color, (DisplayRgba{0, 1, 0, 1}));
    EXPECT_EQ(frame.layers[10].color, (DisplayRgba{0, 0, 1, 1}));
    settings.showGuides = false;
    builder.build(inputs, settings);
    EXPECT_TRUE(frame.layers[10].geometry->isEmpty());
    // Hidden guides need no weights: the layers were emptied without a third call.
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace velloran
