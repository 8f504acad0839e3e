// The scripted view, look and tool settings.
#include "../../ui/tests/qtPrinters.h"
#include "app/lookdev/Surface.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/LookPanel.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(MainWindowScripted, CameraMovesDollyOnlyByPositiveFactorsAndLookAtKeepsTheAngles) {
    MainWindow window;
    OrbitCamera& camera = window.views().viewport->camera();
    camera.distance = 8.0f;
    // The third argument multiplies the distance: 8 times 0.5 is 4. A factor that isn't positive
    // is ignored, so the -2 below leaves the 4 standing.
    window.parts().viewSettings.adjustCamera(0.0f, 0.0f, 0.5f);
    EXPECT_EQ(camera.distance, 4.0f);
    window.parts().viewSettings.adjustCamera(10.0f, 5.0f, -2.0f);
    EXPECT_EQ(camera.distance, 4.0f);
    // Taken after both moves, so the lookAt calls are held to whatever angles the moves left
    // rather than to the camera's defaults.
    const float yaw = camera.yaw;
    const float pitch = camera.pitch;

    // A distance of zero means "keep the present one": the target moves and the distance stays 4.
    window.parts().viewSettings.lookAt({1.0f, 2.0f, 3.0f}, 0.0f);
    EXPECT_EQ(camera.target, (Vec3f{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(camera.distance, 4.0f);
    // This distance is positive, so it is taken, but it lies below the smallest one allowed and is
    // raised to 1e-4.
    window.parts().viewSettings.lookAt({0.0f, 0.0f, 0.0f}, 1e-5f);
    EXPECT_EQ(camera.distance, 1e-4f);
    EXPECT_EQ(camera.yaw, yaw);
    EXPECT_EQ(camera.pitch, pitch);
}

// Each row names a setter and the lighting field it must change. The field is read in the look
// panel, the overlay's look card and the renderer, so a setter that reaches only one or two of
// them fails.
TEST(MainWindowScripted, LightingWordsReachThePanelTheCardAndTheRenderer) {
    MainWindow window;
    const struct {
        void (ViewSettings::*set)(const QString&);
        const char* word;
        int32_t LightingSetup::*field;
        int32_t value;
    } cases[] = {
        {&ViewSettings::setTonemap, "AgX", &LightingSetup::toneMap, 2},
        {&ViewSettings::setTonemap, "none", &LightingSetup::toneMap, 0},
        {&ViewSettings::setTonemap, "filmic", &LightingSetup::toneMap, 1},
        {&ViewSettings::setQuality, "Interactive", &LightingSetup::quality, 0},
        {&ViewSettings::setQuality, "x", &LightingSetup::quality, 1},
        {&ViewSettings::setInteractiveQuality, "full", &LightingSetup::interactiveQuality, 1},
        {&ViewSettings::setInteractiveQuality, "", &LightingSetup::interactiveQuality, 0},
    };
    // One window runs through the rows in order, so a row starts from the value the one before it
    // left. Quality is 0 when "x" arrives, so the 1 must come from "x" itself; in the same way the
    // empty word has to bring interactiveQuality from 1 back to 0.
    for (const auto& c : cases) {
        (window.parts().viewSettings.*c.set)(QString::fromLatin1(c.word));
        EXPECT_EQ(window.views().lookPanel->lighting().*c.field, c.value) << c.word;
        EXPECT_EQ(window.views().overlay->lookCard()->lighting().*c.field, c.value) << c.word;
        EXPECT_EQ(window.views().viewport->renderer().lookdev().lighting().*c.field, c.value)
            << c.word;
    }
}

TEST(MainWindowScripted, ToolWordsInAnyCaseAndTheRefusalQuotesTheWord) {
    MainWindow window;
    EXPECT_TRUE(window.parts().viewSettings.setToolMode("Brush"));
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Brush);
    // A refused word returns false, leaves Brush in force and is quoted in the message beside the
    // words that would do.
    EXPECT_FALSE(window.parts().viewSettings.setToolMode("x"));
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Brush);
    EXPECT_EQ(window.lastMessage(), "No tool mode 'x' (camera, brush, select)");
    EXPECT_TRUE(window.parts().viewSettings.setToolMode("select"));
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Select);
}

TEST(MainWindowScripted, LookdevOutsideSolidColoursIsOnlyWanted) {
    MainWindow window;
    window.parts().viewSettings.setLookdev(false);
    EXPECT_FALSE(window.views().displayPage->lookdevCheck()->isChecked());
    EXPECT_FALSE(window.shown().lookdevOn);
    // The colour mode is changed before look-dev is asked for. The request is still recorded in
    // the checkbox and in lookdevOn; whether the renderer draws look-dev in this mode isn't
    // checked here.
    window.views().displayPage->colorModeCombo()->setCurrentIndex(2);
    window.parts().viewSettings.setLookdev(true);
    EXPECT_TRUE(window.views().displayPage->lookdevCheck()->isChecked());
    EXPECT_TRUE(window.shown().lookdevOn);
    window.parts().viewSettings.setGpuPreview(false);
    EXPECT_FALSE(window.views().displayPage->gpuPreviewCheck()->isChecked());
    EXPECT_FALSE(window.gpuPreview().enabled());
    window.views().displayPage->scalpCheck()->setChecked(false);
    EXPECT_FALSE(window.views().displayPage->scalpCheck()->isChecked());
}

TEST(MainWindowScripted, TwoSymmetryTogglesRestoreTheSymmetryWithTheirNotes) {
    const struct {
        const char* symmetry;
        const char* off;
        const char* on;
    } cases[] = {{"x", "Symmetry: World X off", "Symmetry: World X on"},
                 {"topology", "Symmetry: Topology off", "Symmetry: Topology on"}};
    for (const auto& c : cases) {
        // A new window for each row, so the symmetry remembered for "x" can't answer for
        // "topology".
        MainWindow window;
        BrushToolSettings& settings = window.brushSession().tool.settings;
        settings.setSymmetry(c.symmetry);
        // The first toggle sets the symmetry to "none", so the second can only bring the name back
        // from what the window remembered.
        windowtest::chooseEntry(window, "symmetry");
        EXPECT_EQ(settings.symmetryName(), "none") << c.symmetry;
        EXPECT_EQ(window.lastMessage(), c.off);
        windowtest::chooseEntry(window, "symmetry");
        EXPECT_EQ(settings.symmetryName(), c.symmetry);
        EXPECT_EQ(window.lastMessage(), c.on);
    }
    // No symmetry was chosen here before the toggle, so the result comes from the remembered
    // name's starting value.
    MainWindow fresh;
    windowtest::chooseEntry(fresh, "symmetry");
    EXPECT_EQ(fresh.brushSession().tool.settings.symmetryName(), "x") << "lastSymmetry starts as x";
}

TEST(MainWindowScripted, ScalpPresetsAreCheckedByNameAndNothingHasNoBounds) {
    MainWindow window;
    // With no document set the bounds are marked invalid, which callers can tell from a box of
    // zero size.
    EXPECT_FALSE(window.sceneBounds().valid);
    // The name is looked up before anything changes: a failed lookup leaves the renderer on its
    // "scalp" preset.
    EXPECT_FALSE(window.parts().viewSettings.setScalpMaterial("nope"));
    EXPECT_EQ(window.lastMessage(), "No surface preset 'nope'");
    EXPECT_EQ(window.views().viewport->renderer().scalpSurface()->material.name, "scalp");
    EXPECT_TRUE(window.parts().viewSettings.setScalpMaterial("metal"));
    EXPECT_EQ(window.views().viewport->renderer().scalpSurface()->material.name, "metal");
    // Stops the test here if the list is empty, since the next line indexes its first element.
    ASSERT_EQ(window.views().overlay->lookCard()->surfaces().size(), 1u);
    EXPECT_EQ(window.views().overlay->lookCard()->surfaces()[0].material.name, "metal");
}

} // namespace
} // namespace velloran::app
