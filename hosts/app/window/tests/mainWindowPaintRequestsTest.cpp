// The panels' paint requests and the correctives target, as the window answers them.
#include "app/document/GroomDocument.h"
#include "app/overlay/BrushBar.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CorrectivesPanel.h"
#include "app/panels/MapsPanel.h"
#include "app/panels/ParamPanel.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using Mode = OverlayHost::Mode;

// Each parameter panel's request is answered first. Asking the document for the same map
// afterwards then tells whether the window had made it, and of which kind.
TEST(MainWindowPaintRequests, ParameterPanelsPaintVertexMapsAndTheMapsPanelItsOwnKind) {
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // two lambdas have different types and the braced list would not compile.
    for (ParamPanel* (*panel)(MainWindow&) :
         {+[](MainWindow& w) { return w.views().nodeParams; },
          +[](MainWindow& w) { return w.views().nodeListParams; }}) {
        // A new window for each panel, so the map made for the first cannot pass for the second
        // one's.
        MainWindow window;
        window.setDocument(windowtest::fixtureGroom());
        emit panel(window)->paintParamRequested("length", "length");
        std::string map;
        // Starts as the opposite of what is expected, so the check below holds only if paintParam
        // writes false.
        bool created = true;
        // An empty string means success, and map receives the name of the map that is looked up
        // below.
        ASSERT_EQ(window.document()->paintParam("length", "length", &map, "vertices", &created), "")
            << window.lastMessage().toStdString();
        EXPECT_FALSE(created) << "painted by the request already";
        std::string kind;
        // A map missing from the list leaves kind empty, which fails the comparison too.
        for (const MapRow& row : window.document()->maps())
            if (row.name == map)
                kind = row.kind;
        EXPECT_EQ(kind, "vertices") << map;
    }
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // This panel's request carries the kind as a third argument, so a kind that is not accepted
    // must come back in the message.
    emit window.views().mapsPanel->paintParamRequested("length", "length", "bogus");
    EXPECT_EQ(window.lastMessage(), "Cannot paint length.length: a setting's map lives on the "
                                    "scalp: vertices or texture, not 'bogus'");
}

TEST(MainWindowPaintRequests, APaintRequestPutsTheBrushOnInGroomMode) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // Look mode first, so that Groom below can only come from the request.
    ASSERT_TRUE(window.showMode("look"));
    emit window.views().mapsPanel->paintRequested();
    EXPECT_EQ(window.views().overlay->mode(), Mode::Groom);
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Brush);
}

TEST(MainWindowPaintRequests, ACorrectiveTargetSwitchesToTheBrushOnce) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    CorrectivesPanel* correctives = window.views().correctivesPanel;
    // Without a target layer the signal must leave the camera tool in place.
    emit correctives->targetChanged();
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Camera) << "no target";

    ASSERT_TRUE(correctives->addLayer(false, 0.0));
    correctives->setTargetLayer(correctives->currentLayer());
    ASSERT_FALSE(correctives->targetLayer().empty());
    // Leaves Groom mode again, so the next signal has a switch to make.
    ASSERT_TRUE(window.showMode("look"));
    emit correctives->targetChanged();
    EXPECT_EQ(window.views().overlay->mode(), Mode::Groom);
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Brush);

    // Already brushing: the mode stays where it is, the overlay still follows.
    window.views().overlay->setMode(Mode::Look);
    // The radius is set in the session, past the brush bar. The bar showing 77 afterwards proves
    // that the signal refreshes it even when no mode switch takes place.
    window.brushSession().tool.settings.setRadius(77);
    emit correctives->targetChanged();
    EXPECT_EQ(window.views().overlay->mode(), Mode::Look);
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Brush);
    EXPECT_EQ(window.views().overlay->brushBar()->settings().radius, 77.0f);
}

} // namespace
} // namespace velloran::app
