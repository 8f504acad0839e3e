// The groom's own look over the look panel's material, as applyLook hands it to the viewport.
#include "app/document/GroomDocument.h"
#include "app/panels/LookPanel.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/tests/ScopedEnvironment.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/MainWindow.h"
#include "app/window/coverageWidthScale.h"
#include "app/window/softwareRefineSamples.h"
#include "app/window/windowSettingsKeys.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"
#include "windowFixtures.h"

#include <QCheckBox>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>

namespace velloran::app {
namespace {

// Drives whole MainWindow objects and checks the look that ends up in the viewport's renderer:
// hair material, strand width, refine samples and the GPU preview switch. A test edits the
// document or a panel, then passes the change on through the call or signal the window reacts to
// (graphChanged, materialChanged, lightingChanged, refresh, noteRasteriser), and only then reads
// the result. That order matters, because the material is read from the renderer and not from
// where it was edited. Two table tests call coverageWidthScale and softwareRefineSamples directly,
// without a window. QSettings and environment variables outlive a window, so the tests that depend
// on them clear them first.
const HairMaterial& shownMaterial(MainWindow& window) {
    return window.views().viewport->renderer().lookdev().hairMaterial();
}

TEST(MainWindowLook, TheHairColorNodesHighlightReachesTheViewportsMaterial) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // The tint does not simply scale with the specular: 0.15 is a quarter of 0.6, yet its tint is
    // half of the other row's.
    const struct {
        double specular;
        float tint;
    } cases[] = {{0.6, 1.0f}, {0.15, 0.5f}};
    for (const auto& c : cases) {
        // setParam answers with a text, and an empty one means the value was taken. A refused
        // value ends the test here, since the checks below would read the previous look.
        ASSERT_EQ(window.document()->setParam("color", "specular", c.specular, true), "");
        ASSERT_EQ(window.document()->setParam("color", "tilt", 7.0, true), "");
        // The edit went straight to the document, so the window has to be told before its material
        // is read.
        window.graphChanged();
        EXPECT_NEAR(shownMaterial(window).rTint.x, c.tint, 1e-6f) << c.specular;
        // Neither row sets the roughness, so both expect the same value whatever the specular is.
        EXPECT_NEAR(shownMaterial(window).roughness, 0.3f, 1e-6f) << "roughness 0.5";
        EXPECT_EQ(shownMaterial(window).shift, 7.0f);
    }
}

TEST(MainWindowLook, OwnColourValuesAndNoGroomKeepThePanelsMaterial) {
    HairMaterial own = hairMaterialPreset("black");
    // The two reasons to keep the panel's material are tested apart: this source with a groom
    // open, then source 0 in a window without one.
    own.pigmentSource = 2;
    own.rTint = {0.2f, 0.3f, 0.4f};
    {
        MainWindow window;
        window.setDocument(windowtest::fixtureGroom());
        window.views().lookPanel->setMaterial(own);
        // Emitted by hand in place of an edit in the panel, so that the window takes the new
        // material over before the comparison.
        emit window.views().lookPanel->materialChanged();
        EXPECT_EQ(shownMaterial(window), own);
    }
    MainWindow empty;
    HairMaterial melanin = own;
    melanin.pigmentSource = 0;
    empty.views().lookPanel->setMaterial(melanin);
    emit empty.views().lookPanel->materialChanged();
    EXPECT_EQ(shownMaterial(empty), melanin);
}

TEST(MainWindowLook, AThinnedPreviewsStrandsAreDrawnWideEnoughToCoverForTheOthers) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom({}, false));
    // Read before anything is thinned: this is the width the strands must return to in the two
    // later parts.
    const float panelWidth = window.views().lookPanel->material().widthScale;
    // Counts the strands of the session's last result, so a refresh has to come between a changed
    // budget and a new count.
    const auto shownCount = [&] {
        return window.document()->session().lastResult().strands->strandCount();
    };
    // 1,500 strands of 32 points: 20k points show about 600 of them.
    window.views().displayPage->pointBudgetSlider()->setValue(20);
    window.refresh(true);
    const uint64_t shown = shownCount();
    // With nothing left out the ratio below would be 1 and the check would prove nothing.
    ASSERT_LT(shown, 1500u);
    // With 600 strands shown the factor is 1500 / 600 = 2.5. The plain ratio holds only under the
    // eightfold limit, which 1,500 strands reach once 187 or fewer are shown.
    EXPECT_FLOAT_EQ(shownMaterial(window).widthScale, panelWidth * float(1500.0 / double(shown)));

    // A budget of 0 means no limit, not an empty preview: all 1,500 strands come back.
    window.views().displayPage->pointBudgetSlider()->setValue(0);
    window.refresh(true);
    ASSERT_EQ(shownCount(), 1500u);
    EXPECT_FLOAT_EQ(shownMaterial(window).widthScale, panelWidth);

    // Off, a thinned preview draws its strands at their own width.
    ASSERT_TRUE(window.setDisplay("coverageDensity=false"));
    // The same budget as in the first part, so that the switched-off option is the only
    // difference.
    window.views().displayPage->pointBudgetSlider()->setValue(20);
    window.refresh(true);
    ASSERT_LT(shownCount(), 1500u);
    EXPECT_FLOAT_EQ(shownMaterial(window).widthScale, panelWidth);
}

TEST(CoverageWidthScale, StandsForTheStrandsLeftOutUpToEightTimes) {
    // A zero on either side gives 1, so nothing is divided by zero. More shown than there are (100
    // of 50) also gives 1 and not 0.5: strands are never drawn narrower. 1000 / 400 = 2.5 passes
    // through, 800 / 100 lands just on the limit, and 1 of 1,000,000 is held at 8.
    const struct {
        uint64_t shown;
        uint64_t full;
        float scale;
    } cases[] = {{0, 0, 1.0f},      {100, 0, 1.0f},   {0, 100, 1.0f},
                 {100, 100, 1.0f},  {100, 50, 1.0f},  {50, 100, 2.0f},
                 {400, 1000, 2.5f}, {100, 800, 8.0f}, {1, 1000000, 8.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(coverageWidthScale(c.shown, c.full), c.scale)
            << c.shown << " of " << c.full;
}

TEST(MainWindowLook, OnACpuRasteriserTheUntouchedSampleCountBecomes16) {
    // Only 256 is replaced, being the untouched default. 200 is far above 16 and still stays, so
    // 16 is a substitute for one value and not an upper bound.
    const struct {
        int32_t chosen;
        int32_t started;
    } cases[] = {{256, 16}, {64, 64}, {200, 200}, {8, 8}, {16, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(softwareRefineSamples(c.chosen), c.started) << c.chosen;
}

TEST(MainWindowLook, ACpuRasteriserCapsTheSamplesAndSaysSoOnce) {
    // Each reading also checks that the panel and the renderer agree, so a count that reaches only
    // one of them fails. EXPECT is used because GoogleTest's ASSERT needs a function that returns
    // void.
    const auto samples = [](MainWindow& window) {
        EXPECT_EQ(window.views().lookPanel->lighting().refineSamples,
                  window.views().viewport->renderer().lookdev().lighting().refineSamples);
        return window.views().lookPanel->lighting().refineSamples;
    };
    const QString slow = "Software rendering: look-dev is slow on this machine";
    {
        MainWindow window;
        window.parts().viewSettings.noteRasteriser(false);
        EXPECT_EQ(samples(window), 256) << "a GPU keeps the default";
        EXPECT_EQ(window.lastMessage(), "");
    }
    MainWindow window;
    window.parts().viewSettings.noteRasteriser(true);
    EXPECT_EQ(samples(window), 16);
    EXPECT_EQ(window.lastMessage(), slow);

    // Once per window: the user's later count stays and nothing is said again.
    LightingSetup lighting = window.views().lookPanel->lighting();
    // 100 is neither the default nor the substitute, so a second replacement could not go
    // unnoticed.
    lighting.refineSamples = 100;
    window.views().lookPanel->setLighting(lighting);
    emit window.views().lookPanel->lightingChanged();
    // lastMessage would still hold the first notice, so the lines reported during this call are
    // what shows that nothing new was said.
    EXPECT_EQ(windowtest::reportedLines([&] { window.parts().viewSettings.noteRasteriser(true); }),
              QStringList());
    EXPECT_EQ(samples(window), 100);

    // A count chosen before the rasteriser is known is kept.
    MainWindow chosen;
    lighting.refineSamples = 64;
    chosen.views().lookPanel->setLighting(lighting);
    emit chosen.views().lookPanel->lightingChanged();
    chosen.parts().viewSettings.noteRasteriser(true);
    EXPECT_EQ(samples(chosen), 64);
    // The notice depends on the rasteriser alone: it appears although the count was left as
    // chosen.
    EXPECT_EQ(chosen.lastMessage(), slow);
}

TEST(MainWindowLook, ACpuRasteriserTurnsTheGpuPreviewOffUnlessItWasChosen) {
    // The variable is a choice of its own, as the last part of the test shows, so it is unset
    // while the rows run.
    const ScopedEnvironment unset("VELLORAN_APP_GPU_PREVIEW", nullptr);
    const struct {
        const char* name;
        bool software;
        std::function<void(MainWindow&)> before;
        bool expected;
    } cases[] = {
        {"a GPU keeps it", false, [](MainWindow&) {}, true},
        {"a CPU rasteriser turns it off", true, [](MainWindow&) {}, false},
        {"the command line's on stays", true,
         [](MainWindow& w) { w.parts().viewSettings.setGpuPreview(true); }, true},
        {"the user's click stays", true,
         [](MainWindow& w) {
             // Two clicks leave the box on, just as it started. What differs from the untouched
             // row is only that the user has clicked.
             QCheckBox* box = w.views().displayPage->gpuPreviewCheck();
             box->click();
             box->click();
         },
         true},
    };
    for (const auto& c : cases) {
        MainWindow window;
        c.before(window);
        // Every row has to start switched on, or the row that expects off could pass without
        // anything being turned off.
        ASSERT_TRUE(window.gpuPreview().enabled()) << c.name;
        window.parts().viewSettings.noteRasteriser(c.software);
        EXPECT_EQ(window.gpuPreview().enabled(), c.expected) << c.name;
        EXPECT_EQ(window.views().displayPage->gpuPreviewCheck()->isChecked(), c.expected) << c.name;
    }
    // The first guard is still alive here. Locals are destroyed in reverse order, so this one ends
    // before it does.
    const ScopedEnvironment forced("VELLORAN_APP_GPU_PREVIEW", "1");
    MainWindow window;
    window.parts().viewSettings.noteRasteriser(true);
    EXPECT_TRUE(window.gpuPreview().enabled()) << "VELLORAN_APP_GPU_PREVIEW=1 stays";
}

TEST(MainWindowLook, TheGpuPreviewClickIsStoredAndTheNextStartKeepsItOnACpuRasteriser) {
    const ScopedEnvironment unset("VELLORAN_APP_GPU_PREVIEW", nullptr);
    // The setting is shared by all windows of the process, so a value left behind would count as a
    // stored choice.
    QSettings().remove(gpuPreviewSettingsKey);
    {
        MainWindow window;
        // Only an interactive window stores the click; the last block shows the other case.
        window.setInteractive(true);
        window.views().displayPage->gpuPreviewCheck()->click();
        EXPECT_FALSE(QSettings().value(gpuPreviewSettingsKey).toBool());
        // The second click stores an explicit on, which is not the same as having nothing stored.
        window.views().displayPage->gpuPreviewCheck()->click();
        EXPECT_TRUE(QSettings().value(gpuPreviewSettingsKey).toBool());
    }
    {
        MainWindow window;
        // Loading comes before the rasteriser is noted, so that the stored choice is already known
        // when the window decides.
        window.loadUiSettings();
        window.parts().viewSettings.noteRasteriser(true);
        EXPECT_TRUE(window.gpuPreview().enabled()) << "the stored on is a choice";
    }
    {
        // A scripted run's click stores nothing.
        MainWindow window;
        // This click turns the preview off in the window, so a stored value that is still true
        // shows that nothing was written.
        window.views().displayPage->gpuPreviewCheck()->click();
        EXPECT_TRUE(QSettings().value(gpuPreviewSettingsKey).toBool());
    }
    QSettings().remove(gpuPreviewSettingsKey);
}

} // namespace
} // namespace velloran::app
