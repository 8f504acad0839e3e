/*
 * Drives a whole groom document from guide text and scalp maps to a display frame, and checks
 * which of two layers end up with content. displayedGroom builds and evaluates the groom, the
 * tests then choose a paint target and a selection, and updateDisplay turns that state into a
 * frame. The choices have to be made before updateDisplay, since the layers are read from the
 * frame it returns.
 */
#include "app/document/GroomDocument.h"

#include "app/document/scalpMapView.h"
#include "display/DisplayBuilder.h"
#include "display/DisplayFrame.h"
#include "display/DisplaySettings.h"
#include "documentFixtures.h"
#include "foxGroom.h"
#include "images/writePng.h"
#include "session/EvaluationRequest.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using namespace documenttest;

// Layers of the display table: the selected guides and the painted map on the scalp.
constexpr uint32_t selectedGuidesLayer = 9;
constexpr uint32_t scalpMapLayer = 15;

// A new groom on a 3 x 3 grid with three guides, the grey texture map "gray" and the vertex
// map "tint", evaluated once.
std::unique_ptr<GroomDocument> displayedGroom(const TemporaryFolder& folder) {
    // The image is on disk before the map that names its path reaches the session. The caller's
    // folder has to outlive the document, so the tests declare it first.
    const std::string image = folder.file("gray.png");
    writePngFile(image, 2, 2, 1, {40, 80, 120, 160});
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(gridScalp(3), "s.obj");
    document->session().setGuideData(primaryGuidesText());
    document->session().setScalpMaps(
        {{"gray", ScalpMap{"texture", {}, image, 1}},
         {"tint", ScalpMap{"vertices", std::vector<float>(9, 0.5f), "", 1}}});
    document->evaluate(EvaluationRequest());
    return document;
}

TEST(GroomDocumentDisplay, WithoutPaintTargetOrSelectionOnlyTheOutputsAreShown) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = displayedGroom(folder);
    const DisplayFrame& frame = document->updateDisplay(DisplaySettings());
    EXPECT_FALSE(frame.layers[scalpMapLayer].hasContent);
    EXPECT_FALSE(frame.layers[selectedGuidesLayer].hasContent);
    EXPECT_TRUE(document->displayBuilder().keepGeometry);
}

TEST(GroomDocumentDisplay, ThePaintTargetsMapAndTheSelectionAreShown) {
    // The two layers are switched independently: guides 1 and 3 alone fill just the guide layer,
    // while "tint" with guide 2 fills both.
    const struct {
        const char* map;
        std::vector<uint64_t> selection;
        bool mapShown;
        bool selectionShown;
    } cases[] = {
        {"gray", {}, true, false},
        {"tint", {}, true, false},
        {"", {1, 3}, false, true},
        {"tint", {2}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " with " + std::to_string(c.selection.size()));
        TemporaryFolder folder;
        std::unique_ptr<GroomDocument> document = displayedGroom(folder);
        document->setPaintTarget(c.map, "rgb");
        document->setSelection(c.selection);
        const DisplayFrame& frame = document->updateDisplay(DisplaySettings());
        EXPECT_EQ(frame.layers[scalpMapLayer].hasContent, c.mapShown);
        EXPECT_EQ(frame.layers[selectedGuidesLayer].hasContent, c.selectionShown);
    }
}

TEST(GroomDocumentDisplay, ATextureTargetIsDrawnFromTheSampledValuesThemselves) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = displayedGroom(folder);
    ScalpMapLayer request;
    request.name = "gray";
    const ScalpMapLayer sampled = document->scalpDisplayMap(request, "rgb");
    ASSERT_NE(sampled.values, nullptr);
    const ScalpMapView view = scalpMapView(sampled, 42);
    // Both sides are pointers, so this demands the very same array and not merely equal numbers.
    // The kind below is "vertices" although "gray" is a texture map, because the view describes
    // the sampled result.
    EXPECT_EQ(view.values, sampled.values);
    EXPECT_EQ(view.name, "gray");
    EXPECT_EQ(view.kind, "vertices");
    EXPECT_EQ(view.channels, 1);
    EXPECT_EQ(view.revision, 42u);
}

} // namespace
} // namespace velloran::app
