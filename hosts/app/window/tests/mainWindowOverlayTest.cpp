// The overlay's, brush rail's, brush bar's and graph editor's signals and the window's answers.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/overlay/BrushBar.h"
#include "app/overlay/BrushRail.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/BrushPanel.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/LookPanel.h"
#include "app/panels/ParamPanel.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/RoundButton.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/graphColors.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/MainWindow.h"
#include "app/window/recentFileList.h"
#include "app/window/windowSettingsKeys.h"
#include "longCommandFixtures.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace velloran::app {
namespace {

using Mode = OverlayHost::Mode;

// Holds the recent-files setting for one scope. Declare it before the MainWindow that is to show
// the paths: the setting is then in place while the window is built, and is removed only after the
// window is gone, since locals are destroyed in reverse order.
struct RecentFilesSetting {
    explicit RecentFilesSetting(const QStringList& paths) {
        // An empty list removes the key instead of storing an empty value, so
        // RecentFilesSetting({}) gives the state in which nothing was ever stored.
        if (paths.isEmpty())
            QSettings().remove(recentFilesSettingsKey.toString());
        else
            QSettings().setValue(recentFilesSettingsKey.toString(), paths);
    }
    // Runs also when a failed ASSERT leaves the test early, so the paths do not reach later tests.
    // The key is removed, not put back to a value it held before.
    ~RecentFilesSetting() { QSettings().remove(recentFilesSettingsKey.toString()); }
};

// Searches the overlay's whole child tree by object name at each call, so the list is what the
// overlay holds at that moment. The overlay keeps ownership of the buttons.
QList<RoundButton*> recentButtons(const MainWindow& window) {
    return window.views().overlay->findChildren<RoundButton*>("recentFile");
}

// The found label is used unchecked, so the overlay must have a child label named promptText. The
// caller asserts promptShown() first.
QString promptText(const MainWindow& window) {
    return window.views().overlay->findChild<QLabel*>("promptText")->text();
}

// Runs the same two rounds for a dropped file and for a recent-file button: with unsaved changes
// the groom stays until Discard is clicked, and without them it is replaced at once.
TEST(MainWindowOverlay, ADroppedOrRecentGroomAsksFirstOnlyWithUnsavedChanges) {
    const windowtest::WindowFiles files;
    const QString hair = files.savedGroom("hair.groom");
    const RecentFilesSetting recent({hair});
    // Each way in takes the window as an argument, because a new one is built per round. The
    // lambdas return void, which ASSERT needs, and a failed ASSERT inside one leaves only that
    // lambda, not the test.
    const std::function<void(MainWindow&)> opens[] = {
        [&](MainWindow& window) { emit window.views().overlay->fileDropped(hair); },
        [&](MainWindow& window) {
            const QList<RoundButton*> buttons = recentButtons(window);
            ASSERT_FALSE(buttons.isEmpty());
            buttons.front()->click();
        }};
    for (const auto& open : opens) {
        MainWindow window;
        window.setInteractive(true);
        window.setDocument(windowtest::fixtureGroom());
        // Set by hand, so the test needs no real edit to reach the unsaved state.
        window.document()->modified = true;
        GroomDocument* before = window.document();
        open(window);
        EXPECT_EQ(window.document(), before) << "not opened before the answer";
        ASSERT_TRUE(window.views().overlay->promptShown());
        EXPECT_EQ(promptText(window), "The new groom has changes that are not saved. Save them "
                                      "before opening hair.groom?");
        // Discard both answers the prompt and lets the pending open go on: the checks after it
        // find hair.groom as the document's path.
        ASSERT_TRUE(window.views().overlay->clickPromptButton("Discard"));
        EXPECT_NE(window.document(), before);
        EXPECT_EQ(window.document()->filePath, hair.toStdString());

        // The second round starts from the groom just opened. Opening the same file again still
        // has to make a new document, which is why pointers are compared here and not paths.
        window.document()->modified = false;
        before = window.document();
        // Clears any prompt left from the first round, so that promptShown() below can only be
        // true if the second open asked again.
        window.views().overlay->hidePrompt();
        open(window);
        EXPECT_FALSE(window.views().overlay->promptShown());
        EXPECT_NE(window.document(), before) << "opened at once";
    }
}

TEST(MainWindowOverlay, TheRecentFilesListShowsAtMostFiveFromTheSetting) {
    {
        // The block closes the first window and removes the key before the eight paths are
        // written, so the two windows start from separate settings.
        const RecentFilesSetting none({});
        MainWindow window;
        EXPECT_TRUE(recentButtons(window).isEmpty());
    }
    // Eight paths, g0 to g7, are more than the five buttons allowed, so both the limit and the
    // order can be checked: the first button must carry g0.
    QStringList eight;
    for (int i = 0; i < 8; ++i)
        eight << QStringLiteral("/grooms/g%1.groom").arg(i);
    const RecentFilesSetting recent(eight);
    MainWindow window;
    const QList<RoundButton*> buttons = recentButtons(window);
    ASSERT_EQ(buttons.size(), 5);
    EXPECT_EQ(buttons.front()->toolTip(), eight.front());
    // The limit of five applies to the buttons only. Building the window must not cut the stored
    // list down to what it shows.
    EXPECT_EQ(storedRecentFiles(), eight) << "the setting is kept whole";
}

TEST(MainWindowOverlay, TheReadoutSaysHowManyOfTheGroomsStrandsThePointBudgetShows) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom({}, false));
    const auto* readout = window.views().overlay->findChild<QWidget*>("brushReadout");
    ASSERT_NE(readout, nullptr);
    // 1,500 strands of 32 points: 10k points show about a fifth of them.
    window.views().displayPage->pointBudgetSlider()->setValue(10);
    // The order matters: the refresh evaluates the groom under the new budget, and only then can
    // the readout be brought up to date with that result.
    window.refresh(true);
    window.parts().readout.refresh();
    // The count is read from the evaluation's result instead of being written into the test. The
    // whole groom has 1,500 x 32 = 48,000 points, so a budget of 10,000 leaves roughly 310
    // strands, and the exact number is left to the thinning.
    const uint64_t shown = window.document()->session().lastResult().strands->strandCount();
    ASSERT_LT(shown, 1500u);
    // The readout groups digits the English way, 1,500, while the status line below writes 1500
    // plainly. Only the start is compared, as more text follows the separator.
    EXPECT_TRUE(readout->accessibleName().startsWith(
        QLocale(QLocale::English).toString(qulonglong(shown)) +
        " of 1,500 strands shown \u00B7 point budget 10k \u00B7 "))
        << readout->accessibleName().toStdString();
    EXPECT_TRUE(readout->toolTip().contains("Points the preview may hold"))
        << readout->toolTip().toStdString();
    EXPECT_TRUE(readout->toolTip().contains("1,500")) << readout->toolTip().toStdString();
    EXPECT_TRUE(window.refreshReadings().evaluationStatus.startsWith(
        QStringLiteral("%1 of 1500 strands shown (point budget 10k), ").arg(shown)))
        << window.refreshReadings().evaluationStatus.toStdString();

    // Zero means no budget: the full 1,500 strands are counted, both texts drop the "of" and the
    // budget, and the tooltip becomes empty.
    window.views().displayPage->pointBudgetSlider()->setValue(0);
    window.refresh(true);
    window.parts().readout.refresh();
    EXPECT_TRUE(readout->accessibleName().startsWith("1,500 strands \u00B7 "))
        << readout->accessibleName().toStdString();
    EXPECT_EQ(readout->toolTip(), "");
    EXPECT_TRUE(window.refreshReadings().evaluationStatus.startsWith("1500 strands, "))
        << window.refreshReadings().evaluationStatus.toStdString();
}

TEST(MainWindowOverlay, PlaceSwitchesToGroomModeWithThePlaceTool) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // Starts in Look mode so that arriving in Groom mode is a real change and not the state the
    // window was already in.
    ASSERT_TRUE(window.showMode("look"));
    emit window.views().overlay->placeRequested();
    EXPECT_EQ(window.views().overlay->mode(), Mode::Groom);
    EXPECT_EQ(window.brushSession().mode(), "place");
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Brush);
}

// One signal serves both directions: the first emission picks Select and the second, with Select
// already active, goes back to Camera.
TEST(MainWindowOverlay, TheSelectToolTogglesWithTheCamera) {
    MainWindow window;
    BrushRail* rail = window.views().overlay->brushRail();
    emit rail->selectChosen();
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Select);
    emit rail->selectChosen();
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Camera);
}

TEST(MainWindowOverlay, AnUnknownBrushIsAnErrorAndChangesNothing) {
    MainWindow window;
    const std::string mode = window.brushSession().mode();
    emit window.views().overlay->brushRail()->brushChosen("x");
    EXPECT_EQ(window.lastMessage(), "unknown brush mode 'x'");
    EXPECT_EQ(window.brushSession().mode(), mode);
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Camera);

    // A known brush through the same signal does change the mode and the tool, which shows that
    // the unchanged state above came from refusing the name and not from a signal nobody answers.
    emit window.views().overlay->brushRail()->brushChosen("smooth");
    EXPECT_EQ(window.brushSession().mode(), "smooth");
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Brush);
}

TEST(MainWindowOverlay, TheBrushBarSetsSymmetryOnlyWhenItsIndexDiffers) {
    // Each row gives the index set in the bar, the brush's symmetry before the edit, and the
    // symmetry expected after it. Index 2 sets axis 2, index 3 sets topology and clears the axis
    // to -1, and both 4 and -1 leave no symmetry at all.
    const struct {
        int barIndex;
        bool topology;
        int axis;
        bool expectedTopology;
        int expectedAxis;
    } cases[] = {
        {4, false, 0, false, -1},
        {-1, false, 0, false, -1},
        {2, false, 0, false, 2},
        {3, false, 1, true, -1},
        // Equal to the current index: setSymmetry("topology") would clear the axis.
        {3, true, 1, true, 1},
    };
    for (const auto& c : cases) {
        // A new window for each row keeps one row's symmetry from becoming the next row's starting
        // point.
        MainWindow window;
        BrushToolSettings& settings = window.brushSession().tool.settings;
        settings.brush.topologySymmetry = c.topology;
        settings.brush.symmetryAxis = c.axis;
        BrushBar* bar = window.views().overlay->brushBar();
        // Starts from the bar's own values and changes symmetry alone, so the other brush settings
        // go through the edit as the bar already had them.
        BrushBar::Settings values = bar->settings();
        values.symmetry = c.barIndex;
        bar->setSettings(values);
        emit bar->edited(false);
        EXPECT_EQ(settings.brush.topologySymmetry, c.expectedTopology) << c.barIndex;
        EXPECT_EQ(settings.brush.symmetryAxis, c.expectedAxis) << c.barIndex;
    }
}

// The flag of edited() tells a drag in progress (true) from a finished edit (false). The brush
// settings follow both, while the panel's slider waits for the finished one.
TEST(MainWindowOverlay, ALiveBarDragMovesTheBrushEveryStepAndThePanelAtTheEnd) {
    MainWindow window;
    BrushToolSettings& settings = window.brushSession().tool.settings;
    auto* panelRadius = window.views().brushPanel->findChild<ValueSlider*>("radius");
    ASSERT_NE(panelRadius, nullptr);
    const double panelBefore = panelRadius->value();
    BrushBar* bar = window.views().overlay->brushBar();
    BrushBar::Settings values = bar->settings();
    values.strength = 0.4f;
    // Outside the range the brush keeps: a falloff of 2.0 must arrive as a hardness of 1.0. In the
    // same way the radius of 0 in the loop must arrive as 1.
    values.falloff = 2.0f;
    values.pressure = false;
    for (float radius : {80.0f, 90.0f, 0.0f}) {
        values.radius = radius;
        bar->setSettings(values);
        // An impossible width, reset before each step, so the check below passes only if that very
        // step wrote the viewport's width again.
        window.brushSession().viewWidth = -1;
        emit bar->edited(true);
        EXPECT_EQ(settings.radius, std::max(radius, 1.0f));
        EXPECT_EQ(window.brushSession().viewWidth, window.views().viewport->width()) << radius;
        EXPECT_EQ(panelRadius->value(), panelBefore) << radius;
    }
    EXPECT_FLOAT_EQ(settings.brush.strength, 0.4f);
    EXPECT_FLOAT_EQ(settings.brush.falloff.hardness, 1.0f);
    EXPECT_FALSE(settings.pressure);
    values.radius = 120.0f;
    bar->setSettings(values);
    // The finished edit brings the panel level with the brush: its slider goes from the value it
    // held all through the drag straight to 120.
    emit bar->edited(false);
    EXPECT_EQ(panelRadius->value(), 120.0);
}

TEST(MainWindowOverlay, CardsModeWithoutCardsKeepsTheStrands) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // The case depends on a groom without cards nodes; with one, Cards mode would have cards to
    // show.
    ASSERT_TRUE(window.document()->cardsNodes().empty());
    CardsPanel* cards = window.views().overlay->cardsPanel();
    // Both counters are read after the document is set, so the work of loading it is not counted
    // in the differences below.
    const uint64_t evaluations = window.refreshReadings().evaluationsShown;
    const uint64_t displays = window.refreshReadings().displayRefreshes;
    emit window.views().overlay->modeChanged(Mode::Cards);
    EXPECT_FALSE(cards->showsCards());
    EXPECT_EQ(window.refreshReadings().displayRefreshes, displays + 1);
    EXPECT_EQ(window.refreshReadings().evaluationsShown, evaluations) << "no evaluation";

    // Sets up the state to be left: cards switched on and the brush in hand. Going to Look must
    // undo both, and going back to strands takes a new evaluation, unlike the mode change above.
    cards->setShowCards(true);
    window.views().viewport->setToolMode(Viewport::ToolMode::Brush);
    emit window.views().overlay->modeChanged(Mode::Look);
    EXPECT_FALSE(cards->showsCards());
    EXPECT_GT(window.refreshReadings().evaluationsShown, evaluations);
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Camera);
}

// Evaluated now, entering Cards mode shows the cards and hides the guides in one display
// refresh: the refresh's own.
TEST(MainWindowOverlay, CardsModeEvaluatedNowRefreshesTheDisplayOnce) {
    MainWindow window;
    window.setDocument(windowtest::cardsGroom());
    // Taken after setDocument(), so the one refresh expected below belongs to the mode change
    // alone, although two display flags change in it.
    const uint64_t displays = window.refreshReadings().displayRefreshes;
    ASSERT_TRUE(window.showMode("cards"));
    EXPECT_TRUE(window.views().overlay->cardsPanel()->showsCards());
    EXPECT_TRUE(window.shown().display.showCards);
    EXPECT_FALSE(window.shown().display.showGuides);
    EXPECT_EQ(window.refreshReadings().displayRefreshes, displays + 1);
}

TEST(MainWindowOverlay, GuidesAreDrawnInGroomModeOnly) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // Counts the guide points the document builds for the window's current display options, so the
    // test checks what there is to draw and not only the flags.
    const auto guideDots = [&] {
        return window.document()
            ->updateDisplay(window.shown().display)
            .guidePoints.positions.size();
    };
    ASSERT_GT(guideDots(), 0u) << "the fixture's guides in Groom mode";
    for (const char* mode : {"look", "cards", "export"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(window.showMode(mode));
        EXPECT_FALSE(window.shown().display.showGuides);
        EXPECT_FALSE(window.shown().display.showTubes);
        EXPECT_EQ(guideDots(), 0u);
        // Each round returns to Groom mode, so every other mode is entered from a state with
        // guides showing, and their return is checked each time.
        ASSERT_TRUE(window.showMode("groom"));
        EXPECT_TRUE(window.shown().display.showGuides);
        EXPECT_GT(guideDots(), 0u);
    }
}

TEST(MainWindowOverlay, TheGraphSelectionShowsNodeSettingsInItsCategoryColour) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    NodeGraphView* graph = window.views().graphView;
    // The category is read from the node's own spec, so the expected colour follows the spec and
    // is not fixed in the test.
    const std::shared_ptr<const nlohmann::json> spec = window.document()->nodeSpec("color");
    ASSERT_NE(spec, nullptr);
    const std::string category = spec->value("category", std::string());
    ASSERT_FALSE(category.empty());
    emit graph->selectionChanged("color");
    EXPECT_TRUE(window.views().overlay->panelVisible(7));
    const QString colour = theme::nodeCategoryColor(category).name();
    bool coloured = false;
    // One label whose style sheet names the colour is enough. The match is on text, so the style
    // sheet must spell the colour as QColor::name() does, as #rrggbb.
    for (const QLabel* label : window.views().overlay->panel(7)->findChildren<QLabel*>())
        coloured = coloured || label->styleSheet().contains(colour);
    EXPECT_TRUE(coloured) << colour.toStdString();
    EXPECT_EQ(window.views().overlay->panel(7)->content(), window.views().nodeParams);

    // An empty name stands for no selection and hides the panel again.
    emit graph->selectionChanged("");
    EXPECT_FALSE(window.views().overlay->panelVisible(7));
}

TEST(MainWindowOverlay, TheSameViewNodeTwiceRefreshesOnce) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    const uint64_t evaluations = window.refreshReadings().evaluationsShown;
    emit window.views().graphView->viewNodeChanged("length");
    EXPECT_EQ(window.shown().viewNode, "length");
    EXPECT_EQ(window.refreshReadings().evaluationsShown, evaluations + 1);
    // The node is already the one viewed, so the evaluation count must stay at one above the
    // start.
    emit window.views().graphView->viewNodeChanged("length");
    EXPECT_EQ(window.refreshReadings().evaluationsShown, evaluations + 1);

    // Without a groom there is nothing to evaluate, but the chosen node's name is still stored in
    // the window's shown state.
    MainWindow empty;
    emit empty.views().graphView->viewNodeChanged("length");
    EXPECT_EQ(empty.shown().viewNode, "length") << "kept for the next groom";
}

TEST(MainWindowOverlay, RenderRefinesTheViewport) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // Puts quality at index 0 first, so that the 1 expected after Render can't be a value the
    // window started with. The Look panel and the look card must both follow.
    window.parts().viewSettings.setQuality("interactive");
    ASSERT_EQ(window.views().lookPanel->lighting().quality, 0);
    emit window.views().overlay->renderRequested();
    EXPECT_EQ(window.views().lookPanel->lighting().quality, 1);
    EXPECT_EQ(window.views().overlay->lookCard()->lighting().quality, 1);
}

// Render draws with the look-dev renderer, which draws only solid, lit strands: whatever the
// Display panel had turned off for that comes on, and the status line says what.
TEST(MainWindowOverlay, RenderTurnsOnWhatTheLookdevRenderNeedsAndSaysSo) {
    // Each row gives the Lookdev switch and the strand colour mode before Render, and the line
    // expected after it. With both in the way, as in the last row, one line names both, joined by
    // "and".
    const struct {
        bool lookdev;
        int colorMode;
        const char* message; // empty: nothing needed turning on
    } rows[] = {
        {true, 0, ""},
        {false, 0, "Render turned on Lookdev in Display"},
        {true, 2, "Render turned on Strand colors: Solid / lit in Display"},
        {false, 4, "Render turned on Strand colors: Solid / lit and Lookdev in Display"},
    };
    for (const auto& row : rows) {
        MainWindow window;
        window.setDocument(windowtest::fixtureGroom());
        window.parts().viewSettings.setLookdev(row.lookdev);
        window.views().displayPage->colorModeCombo()->setCurrentIndex(row.colorMode);
        // Checks the starting state: a colour mode other than 0 keeps the look-dev renderer off
        // even when Lookdev is switched on, as in the third row.
        ASSERT_FALSE(window.views().viewport->renderer().lookdevEnabled() && row.colorMode != 0);
        const QStringList reported = windowtest::reportedLines([&] {
            // A real click on the button rather than an emitted signal, so the button's own
            // connection is tested too.
            QTest::mouseClick(window.views().overlay->findChild<RoundButton*>("renderButton"),
                              Qt::LeftButton);
        });
        EXPECT_TRUE(window.shown().lookdevOn) << row.message;
        EXPECT_TRUE(window.views().displayPage->lookdevCheck()->isChecked()) << row.message;
        EXPECT_EQ(window.views().displayPage->colorModeCombo()->currentIndex(), 0) << row.message;
        EXPECT_TRUE(window.views().viewport->renderer().lookdevEnabled()) << row.message;
        EXPECT_EQ(window.views().lookPanel->lighting().quality, 1) << row.message;
        // A row with an empty message expects an empty list, meaning no line was reported at all,
        // not one blank line.
        EXPECT_EQ(reported, *row.message ? QStringList{row.message} : QStringList()) << row.message;
    }
}

TEST(MainWindowOverlay, RenderWithoutAGroomSaysThereIsNothingToRender) {
    MainWindow window;
    // Lookdev is off beforehand, so the last check shows that Render turned nothing on when it had
    // no groom to draw.
    window.parts().viewSettings.setLookdev(false);
    emit window.views().overlay->renderRequested();
    EXPECT_EQ(window.lastMessage(), "No groom open: nothing to render");
    EXPECT_FALSE(window.shown().lookdevOn);
}

// Each sender's signal, emitted by the window's own widget, and what its command leaves.
TEST(MainWindowOverlay, EveryOverlaySignalReachesItsCommand) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    int opensAsked = 0;
    // Stands in for the file dialog: it counts the question and returns an empty path, so no file
    // is named and the groom stays open for the later rows.
    window.fileAsk().pathToOpen = [&](const QString&, const QString&) {
        ++opensAsked;
        return QString();
    };
    OverlayHost* overlay = window.views().overlay;
    // The rows share one window and run in order, and some build on the row before: redo needs the
    // undo, graph close needs the graph the toggle opened, and "new" expects a count of 2 because
    // "open" already asked once.
    const struct {
        const char* name;
        std::function<void()> emitIt;
        std::function<bool()> took;
    } rows[] = {
        {"undo",
         [&] {
             ASSERT_EQ(window.document()->setParam("length", "length", 0.7, true), "");
             emit overlay->undoRequested();
         },
         [&] { return window.document()->paramValue("length", "length") != 0.7; }},
        {"redo", [&] { emit overlay->redoRequested(); },
         [&] { return window.document()->paramValue("length", "length") == 0.7; }},
        {"frame all",
         [&] {
             // Moves the camera's target away from the groom, so that framing has something to
             // correct; a target.x other than 50 then shows that the command ran.
             window.views().viewport->camera().target = {50, 50, 50};
             emit overlay->frameAllRequested();
         },
         [&] { return window.views().viewport->camera().target.x != 50.0f; }},
        {"graph toggle", [&] { emit overlay->graphToggleRequested(); },
         [&] { return !window.views().graphView->isHidden(); }},
        {"graph close", [&] { emit overlay->graphCloseRequested(); },
         [&] { return window.views().graphView->isHidden(); }},
        {"open", [&] { emit overlay->openRequested(); }, [&] { return opensAsked == 1; }},
        {"new", [&] { emit overlay->newRequested(); }, [&] { return opensAsked == 2; }},
        {"brush more", [&] { emit overlay->brushBar()->moreRequested(); },
         [&] { return overlay->panelVisible(6); }},
        {"look more", [&] { emit overlay->lookCard()->moreRequested(); },
         [&] { return overlay->panelVisible(4); }},
        {"graph edited",
         [&] {
             // A marker text: the graph's edited signal must make the window write the undo
             // action's text anew, whatever the new text is.
             window.menuActions().undoAction->setText("untouched");
             emit window.views().graphView->edited();
         },
         [&] { return window.menuActions().undoAction->text() != "untouched"; }},
        {"graph message", [&] { emit window.views().graphView->message("graph says"); },
         [&] { return window.lastMessage() == "graph says"; }},
        {"graph hide",
         [&] {
             // The graph was hidden by the graph close row, so it is shown again first; otherwise
             // the check would hold without the signal doing anything.
             window.setGraphVisible(true);
             emit window.views().graphView->hideRequested();
         },
         [&] { return window.views().graphView->isHidden(); }},
    };
    for (const auto& row : rows) {
        // Emit and check are separate steps, so the row's result is read only after its signal has
        // been answered. EXPECT lets the remaining rows run after a failure, and the row's name
        // tells which one failed.
        row.emitIt();
        EXPECT_TRUE(row.took()) << row.name;
    }
}

} // namespace
} // namespace velloran::app
