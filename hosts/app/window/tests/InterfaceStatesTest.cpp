// The hooks that put the window into a named state for scripted and screenshot runs: display
// settings, modes, side panels, look tabs, hover states, sample prompts and the paint hook.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/overlay/BrushRail.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/overlay/PanelRail.h"
#include "app/panels/MapsPanel.h"
#include "app/ui/RoundButton.h"
#include "app/ui/Segmented.h"
#include "app/ui/ValueSlider.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/MainWindow.h"
#include "app/window/windowSettingsKeys.h"
#include "testing/TestFolder.h"
#include "windowFixtures.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace velloran::app {
namespace {

// The hook's result with what it wrote to the standard error stream.
std::pair<bool, std::string> withStderr(const std::function<bool()>& hook) {
    // The hook runs between the two capture calls, so the text holds what it wrote and nothing
    // from before. GoogleTest keeps one capture of stderr at a time: a hook passed in here must
    // not start another, and calls to this helper cannot be nested.
    testing::internal::CaptureStderr();
    const bool result = hook();
    return {result, testing::internal::GetCapturedStderr()};
}

// The failing cases spell their keys in lower case, so this text does not settle how a failing key
// in mixed case would be printed. The value is expected exactly as given, as with "R" for the map
// channel.
std::string cannotSet(const char* name, const char* value) {
    return std::string("Velloran: Cannot set the display's ") + name + " to " + value + "\n";
}

// The rows share one window and run in order, so a check sees what earlier rows left behind.
// Moving or removing a row can make a later check meaningless, because many rows rely on the
// control holding another value just before.
TEST(MainWindowDisplayHook, EachKeySetsItsDisplayControlEvenWhenTheValueFails) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    std::string map;
    // An empty return means success, and the new map's name comes back through the third argument.
    // The map is made on the document directly, so graphChanged() has to tell the window before
    // the scalpmap lines at the end can choose it.
    ASSERT_EQ(window.document()->paintParam("length", "fraction", &map, "vertices"), "");
    window.graphChanged();
    const std::string mapItem = map;

    const struct {
        const char* setting;
        bool result;
        // An empty text stands for "no failure message", not for a silent stream.
        std::string written;
        // The checks also pin how values are bounded: clumploderror=1 ends at 0.45 and 0 ends at
        // 0.01, both as successes, while 0.3 passes unchanged. The unreadable "x" follows 0.3 and
        // still ends at 0.01, so a failed number moves the control to the same place as a 0.
        std::function<void()> check;
    } rows[] = {
        {"Guides = On", true, "",
         [&] {
             // Name and value are matched without regard to case or to the spaces around the
             // equals sign.
             EXPECT_TRUE(window.views().displayPage->guidesCheck()->isChecked());
             EXPECT_TRUE(window.shown().display.showGuides);
         }},
        {"guides=yes", false, cannotSet("guides", "yes"),
         [&] {
             // The row before switched the guides on, so finding them off proves that the refused
             // word "yes" still changed the control: a word that is not understood counts as off.
             EXPECT_FALSE(window.views().displayPage->guidesCheck()->isChecked());
             EXPECT_FALSE(window.shown().display.showGuides);
         }},
        {"TUBES=true", true, "", [&] { EXPECT_TRUE(window.shown().display.showTubes); }},
        {"colorMode=Attribute", true, "",
         [&] {
             // Index 2 is the Attribute entry. The refused "lit" further down expects index 2
             // again, so an unknown colour mode leaves this choice where it was, unlike a bad
             // switch or number.
             EXPECT_EQ(window.views().displayPage->colorModeCombo()->currentIndex(), 2);
             EXPECT_EQ(window.shown().display.colorMode, 2);
         }},
        {"colormode=lit", false, cannotSet("colormode", "lit"),
         [&] { EXPECT_EQ(window.views().displayPage->colorModeCombo()->currentIndex(), 2); }},
        {"clumpLodError=1", true, "",
         [&] { EXPECT_FLOAT_EQ(window.shown().display.clumpLodError, 0.45f); }},
        {"clumploderror=0", true, "",
         [&] { EXPECT_FLOAT_EQ(window.shown().display.clumpLodError, 0.01f); }},
        {"clumploderror=0.3", true, "",
         [&] { EXPECT_FLOAT_EQ(window.shown().display.clumpLodError, 0.3f); }},
        {"clumploderror=x", false, cannotSet("clumploderror", "x"),
         [&] { EXPECT_FLOAT_EQ(window.shown().display.clumpLodError, 0.01f); }},
        {"guidepoints=7", true, "",
         [&] {
             // Whole numbers outside the list are moved to its nearest end and still succeed: 7
             // becomes index 2, the last entry, and -3 becomes index 0.
             EXPECT_EQ(window.views().displayPage->guidePointsCombo()->currentText(),
                       "Every point");
             EXPECT_EQ(window.shown().display.guidePoints, 2);
         }},
        {"guidepoints=-3", true, "",
         [&] {
             EXPECT_EQ(window.views().displayPage->guidePointsCombo()->currentText(), "No dots");
         }},
        {"guidepoints=1", true, "", [&] { EXPECT_EQ(window.shown().display.guidePoints, 1); }},
        {"guidepoints=1.5", false, cannotSet("guidepoints", "1.5"),
         [&] {
             // A fraction is refused rather than rounded. The row before chose index 1, so index 0
             // here shows that the failure reset the combo.
             EXPECT_EQ(window.views().displayPage->guidePointsCombo()->currentText(), "No dots");
             EXPECT_EQ(window.shown().display.guidePoints, 0);
         }},
        {"", false, "Velloran: Expected name=value for the display, got \n", [] {}},
        {"colormin=-2.5", true, "",
         [&] { EXPECT_FLOAT_EQ(window.shown().display.colorMin, -2.5f); }},
        {"colormax=2000000", true, "",
         [&] {
             // The spin box stops at its own maximum, so 2000000 is stored as 1000000 and the call
             // still succeeds. An unreadable number is different: colormin=low fails and leaves 0,
             // not the -2.5 set two rows earlier.
             EXPECT_EQ(window.views().displayPage->colorMaxSpin()->value(), 1000000.0);
             EXPECT_FLOAT_EQ(window.shown().display.colorMax, 1000000.0f);
         }},
        {"colormin=low", false, cannotSet("colormin", "low"),
         [&] { EXPECT_EQ(window.views().displayPage->colorMinSpin()->value(), 0.0); }},
        {"colorsource=clumpId", true, "",
         [&] { EXPECT_EQ(window.shown().display.colorSource, "clumpId"); }},
        {"colorsource=", true, "",
         [&] {
             // An empty value is a valid choice for the colour source and replaces the clumpId of
             // the row before.
             EXPECT_EQ(window.views().displayPage->colorSourceCombo()->currentText(), "");
             EXPECT_EQ(window.shown().display.colorSource, "");
         }},
        {"scalpmapchannel=r", true, "",
         [&] {
             EXPECT_EQ(window.views().displayPage->scalpMapChannelCombo()->currentText(), "r");
         }},
        {"scalpmapchannel=R", false, cannotSet("scalpmapchannel", "R"),
         [&] {
             // Channel names are case sensitive, unlike the on and off words. The row before chose
             // "r", so this shows that "R" is refused while "r" stays selected.
             EXPECT_EQ(window.views().displayPage->scalpMapChannelCombo()->currentText(), "r");
         }},
        {"cardsview=on", true, "",
         [&] {
             // The call succeeds because the control accepted the value, although the display
             // itself does not change. A true result therefore does not promise a different
             // picture.
             EXPECT_FALSE(window.shown().display.cardView)
                 << "no Cards node: the strands stay shown";
             EXPECT_FALSE(window.shown().display.showCards);
         }},
        {"a=b=c", false, cannotSet("a", "b=c"), [] {}},
        {"=1", false, "Velloran: Expected name=value for the display, got =1\n", [] {}},
        {"guides", false, "Velloran: Expected name=value for the display, got guides\n", [] {}},
        {"lookdev=off", true, "",
         [&] { EXPECT_FALSE(window.views().displayPage->lookdevCheck()->isChecked()); }},
        {"scalp=0", true, "",
         [&] { EXPECT_FALSE(window.views().displayPage->scalpCheck()->isChecked()); }},
        {"scalp=maybe", false, cannotSet("scalp", "maybe"),
         [&] { EXPECT_FALSE(window.views().displayPage->scalpCheck()->isChecked()); }},
    };
    for (const auto& row : rows) {
        // The checks are lambdas with line numbers of their own, so the trace is what ties a
        // failure to its setting.
        SCOPED_TRACE(row.setting);
        // The setting is cut at its first equals sign: "a=b=c" is the name "a" with the value
        // "b=c", which fails as an unknown name. Without an equals sign, or with nothing before it
        // as in "=1", the text is refused as malformed and quoted whole.
        const auto [result, written] = withStderr([&] { return window.setDisplay(row.setting); });
        EXPECT_EQ(result, row.result);
        // Only failures speak; a refresh may add its evaluation status.
        if (!row.written.empty()) {
            // The whole stream has to match, so a failing setting may print its one message and
            // nothing else.
            EXPECT_EQ(written, row.written);
        } else {
            EXPECT_EQ(written.find("Cannot set"), std::string::npos) << written;
        }
        // The check runs even when the result or the message was wrong, because the expectations
        // above do not end the test.
        row.check();
    }

    // Map names match exactly; an unknown one falls back to "(none)" and fails.
    EXPECT_TRUE(window.setDisplay(QString::fromStdString("scalpmap=" + mapItem)));
    // The map's name is read from the item's data, while the empty choice below is recognised by
    // its text "(none)".
    EXPECT_EQ(window.views().displayPage->scalpMapCombo()->currentData().toString().toStdString(),
              mapItem);
    // Choosing the scalp map also changes the document's paint map, so the two have to stay in
    // step.
    EXPECT_EQ(window.document()->paintMap, mapItem);
    const auto [unknown, written] = withStderr([&] { return window.setDisplay("scalpmap=nope"); });
    EXPECT_FALSE(unknown);
    EXPECT_EQ(written, cannotSet("scalpmap", "nope"));
    EXPECT_EQ(window.views().displayPage->scalpMapCombo()->currentText(), "(none)");
    // The map is chosen once more because the failed call left "(none)" selected; without this the
    // empty value in the next call would have nothing to clear.
    EXPECT_TRUE(window.setDisplay(QString::fromStdString("scalpmap=" + mapItem)));
    EXPECT_TRUE(window.setDisplay("scalpmap="));
    EXPECT_EQ(window.views().displayPage->scalpMapCombo()->currentText(), "(none)");
}

// The tool is set by hand between the switches, so that each switch has something it could
// disturb.
TEST(MainWindowUiState, ModesSwitchOnceAndLeavingTheGroomModeEndsTheBrush) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    ASSERT_TRUE(window.showMode("Look"));
    EXPECT_EQ(window.views().overlay->mode(), OverlayHost::Mode::Look);
    window.views().viewport->setToolMode(Viewport::ToolMode::Brush);
    // Asking for the mode already shown succeeds, in any case of letters, but does no switching
    // work, so the Brush tool set just before survives.
    ASSERT_TRUE(window.showMode("look"));
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Brush)
        << "the mode was shown";

    ASSERT_TRUE(window.showMode("groom"));
    // The brush is chosen after entering Groom, because the step under test is leaving that mode
    // with the brush active.
    window.views().viewport->setToolMode(Viewport::ToolMode::Brush);
    ASSERT_TRUE(window.showMode("EXPORT"));
    EXPECT_EQ(window.views().overlay->mode(), OverlayHost::Mode::Export);
    // Leaving Groom puts the Camera tool in place of the brush.
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Camera);
    // Select is set outside Groom and has to survive the way back in: entering the mode does not
    // choose a tool by itself.
    window.views().viewport->setToolMode(Viewport::ToolMode::Select);
    ASSERT_TRUE(window.showMode("Groom"));
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Select);

    const auto [result, written] = withStderr([&] { return window.showMode("x"); });
    EXPECT_FALSE(result);
    EXPECT_EQ(written, "Velloran: No UI mode 'x' (groom, look, cards, export)\n");
    // A refused name leaves the mode alone, here the Groom mode of the last good call.
    EXPECT_EQ(window.views().overlay->mode(), OverlayHost::Mode::Groom);
}

TEST(MainWindowUiState, SidePanelsOpenInTheGroomModeExceptTheLookSettings) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    ASSERT_TRUE(window.showMode("cards"));
    // The look settings open over the Cards mode without leaving it, which is why slot 4 is tested
    // here and missing from the table below.
    ASSERT_TRUE(window.parts().states.showSidePanel("Look"));
    EXPECT_EQ(window.views().overlay->mode(), OverlayHost::Mode::Cards);
    EXPECT_TRUE(window.views().overlay->panelVisible(4));

    // The slot numbers are the indexes that panelVisible() takes, so a change in the overlay's
    // panel order has to be repeated here.
    const struct {
        const char* name;
        int slot;
    } panels[] = {{"guides", 0},      {"Nodes", 1},   {"maps", 2},
                  {"correctives", 3}, {"display", 5}, {"brush", 6}};
    for (const auto& panel : panels) {
        // Each pass starts from Cards again. Otherwise the Groom mode left by the previous panel
        // would satisfy the mode check without any switch.
        ASSERT_TRUE(window.showMode("cards"));
        EXPECT_TRUE(window.parts().states.showSidePanel(panel.name)) << panel.name;
        EXPECT_EQ(window.views().overlay->mode(), OverlayHost::Mode::Groom) << panel.name;
        EXPECT_TRUE(window.views().overlay->panelVisible(panel.slot)) << panel.name;
    }

    for (const char* help : {"help", "Shortcuts"}) {
        // Both names open slot 8, so it is hidden before each of them; if not, the second name
        // would pass on the panel that the first one opened.
        window.views().overlay->setPanelVisible(8, false);
        EXPECT_TRUE(window.parts().states.showSidePanel(help)) << help;
        EXPECT_TRUE(window.views().overlay->panelVisible(8)) << help;
        // The panel must also have its text filled in, not merely be visible.
        EXPECT_TRUE(window.views().helpLabel->text().contains("Ctrl")) << help;
    }

    const auto [result, written] =
        withStderr([&] { return window.parts().states.showSidePanel("Graph"); });
    EXPECT_FALSE(result);
    // The list of names offers "shortcuts" but not "help", which is accepted as a second name for
    // the same panel.
    EXPECT_EQ(written, "Velloran: No panel 'Graph' (guides, nodes, maps, correctives, look, "
                       "display, brush, shortcuts)\n");
}

TEST(MainWindowUiState, LookTabsOpenTheirPageExpandedOnlyForAnExactMore) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // The card belongs to the overlay, and its tabs and button are found by object name. Renaming
    // one in the interface makes the lookup null and stops the test at the assertions below.
    LookCard* card = window.views().overlay->lookCard();
    const auto* tabs = card->findChild<Segmented*>("lookTabs");
    const auto* more = card->findChild<RoundButton*>("moreSettings");
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(more, nullptr);

    // The text is split at commas and empty parts are skipped, so ",,lighting" gives page 1. The
    // tab name is trimmed, as " Material " shows, but the word after it is not: in "render, more"
    // the leading space makes it a different word and the card stays folded. Case does not matter
    // for either part.
    const struct {
        const char* text;
        int page;
        bool expanded;
    } cases[] = {{"Render,more", 2, true},
                 {"render, more", 2, false},
                 {",,lighting", 1, false},
                 {" Material ,MORE", 0, true}};
    for (const auto& c : cases) {
        // Starting from Groom makes the Look mode seen below the result of this call and not of
        // the pass before.
        ASSERT_TRUE(window.showMode("groom"));
        EXPECT_TRUE(window.parts().states.showLookTab(c.text)) << c.text;
        EXPECT_EQ(window.views().overlay->mode(), OverlayHost::Mode::Look) << c.text;
        EXPECT_EQ(tabs->current(), c.page) << c.text;
        // The first case ends expanded and the second folded, so an earlier "more" does not carry
        // over to a later call.
        EXPECT_EQ(card->expanded(), c.expanded) << c.text;
        EXPECT_EQ(more->text(), c.expanded ? "Fewer settings" : "More settings") << c.text;
    }
    // A lone comma holds only empty parts and therefore names no tab, just like the empty text.
    // The message quotes the whole input, commas included.
    for (const char* text : {"", ",", "surfaces"}) {
        const auto [result, written] =
            withStderr([&] { return window.parts().states.showLookTab(text); });
        EXPECT_FALSE(result) << text;
        EXPECT_EQ(written, std::string("Velloran: No look tab '") + text +
                               "' (material, lighting, render; ',more' opens the full settings)\n");
    }
}

TEST(MainWindowUiState, HoverStatesExpandTheRailsAndPinLabelsWithoutStoringThem) {
    MainWindow window;
    QSettings settings;
    // A key left in the settings by an earlier run would make the check for an unstored choice
    // below fail, so it is removed first.
    settings.remove(railLabelsSettingsKey.toString());
    // The overlay and the menu action hold the pinned state separately. Both start unpinned, so
    // the hook has to change both of them.
    window.views().overlay->setRailLabelsPinned(false);
    window.menuActions().railLabelsAction->setChecked(false);

    ASSERT_TRUE(window.parts().states.showHover("Labels"));
    EXPECT_TRUE(window.menuActions().railLabelsAction->isChecked());
    EXPECT_TRUE(window.views().overlay->railLabelsPinned());
    // sync() brings the settings object up to date with the file before it is asked, so a key
    // written by the window would be seen.
    settings.sync();
    EXPECT_FALSE(settings.contains(railLabelsSettingsKey.toString()));

    const struct {
        const char* state;
        bool brush;
        bool panels;
    } cases[] = {{"rail", true, false}, {"PANELS", false, true}, {"all", true, true}};
    for (const auto& c : cases) {
        // Each rail is first put into the opposite of what the case expects. For "rail" that means
        // the brush rail closed and the panel rail open, so the hook must open one and close the
        // other.
        window.views().overlay->setRailsExpanded(!c.brush, !c.panels);
        EXPECT_TRUE(window.parts().states.showHover(c.state)) << c.state;
        // Without the animation: fully open or closed at once.
        EXPECT_EQ(window.views().overlay->brushRail()->progress(), c.brush ? 1.0 : 0.0) << c.state;
        EXPECT_EQ(window.views().overlay->panelRail()->progress(), c.panels ? 1.0 : 0.0) << c.state;
    }

    // Case is forgiven but a near match is not: "Rails" is refused although "rail" is a state.
    const auto [result, written] =
        withStderr([&] { return window.parts().states.showHover("Rails"); });
    EXPECT_FALSE(result);
    EXPECT_EQ(written, "Velloran: No hover state 'Rails' (rail, panels, all, labels)\n");
}

TEST(MainWindowUiState, PromptsAppearOnlyWithChangesToAskAbout) {
    MainWindow window;
    // A run without a groom: neither the start hint nor a prompt has anything to show.
    EXPECT_FALSE(window.parts().states.showPrompt("start"));
    EXPECT_FALSE(window.parts().states.showPrompt("unsaved"));
    EXPECT_FALSE(window.views().overlay->promptShown());

    window.setDocument(windowtest::fixtureGroom());
    // The count is taken before the prompt so that a step added by the hook would show.
    const std::size_t steps = window.document()->undoSteps().size();
    // The document must start unmodified, because the next checks claim that the hook itself marks
    // it as modified to have something to ask about.
    ASSERT_FALSE(window.document()->modified);
    EXPECT_TRUE(window.parts().states.showPrompt("Unsaved"));
    EXPECT_TRUE(window.views().overlay->promptShown());
    EXPECT_TRUE(window.document()->modified);
    EXPECT_EQ(window.document()->undoSteps().size(), steps) << "no undo step for the position";
    // The prompt is on screen at this point, yet the window has already returned to its scripted,
    // non-interactive state.
    EXPECT_FALSE(window.interactive()) << "interactive only while it asks";
    // The prompt is hidden so that the check after the refused reload speaks of that call alone.
    window.views().overlay->hidePrompt();

    // The fixture groom was made without a path, so there is no file to read again and the hook
    // refuses before any prompt appears.
    const auto [reloaded, written] =
        withStderr([&] { return window.parts().states.showPrompt("reload"); });
    EXPECT_FALSE(reloaded);
    EXPECT_EQ(written, "Velloran: No groom file to reload from: save the groom first\n");
    EXPECT_FALSE(window.views().overlay->promptShown());

    const auto* status = window.findChild<QLabel*>("statusLabel");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(window.parts().states.showPrompt("info"));
    // The text is a sample: this groom has no file and nothing was saved.
    EXPECT_EQ(status->text(), "Saved strokes.groom");
    EXPECT_TRUE(window.parts().states.showPrompt("ERROR"));
    EXPECT_EQ(status->text(),
              "Cannot export: the folder is read-only. Pick another output folder in the Export "
              "panel (renders/hair/a_long_folder_name/strokes.abc)");
    // The same call returned false at the top of the test; the groom set since then is the
    // difference.
    EXPECT_TRUE(window.parts().states.showPrompt("start"));

    const auto [result, message] =
        withStderr([&] { return window.parts().states.showPrompt("Toast"); });
    EXPECT_FALSE(result);
    EXPECT_EQ(message, "Velloran: No prompt 'Toast' (unsaved, reload, info, error, start)\n");
    const auto [menu, menuMessage] =
        withStderr([&] { return window.parts().picture.showMenu("Tools"); });
    EXPECT_FALSE(menu);
    EXPECT_EQ(menuMessage, "Velloran: No menu 'Tools' (presets)\n");
}

TEST(MainWindowPaintHook, AParameterGetsAMapOnceAndPaintingStarts) {
    MainWindow window;
    // These two names are not const because std::tie assigns later results to them.
    auto [result, written] = withStderr(
        [&] { return window.parts().states.paintParam("length", "fraction", "vertices"); });
    EXPECT_FALSE(result);
    EXPECT_EQ(written, "Velloran: No groom open: nothing to paint\n");

    window.setDocument(windowtest::fixtureGroom());
    std::tie(result, written) =
        withStderr([&] { return window.parts().states.paintParam("Nope", "x", "vertices"); });
    EXPECT_FALSE(result);
    // The missing node is reported before the parameter name "x" matters.
    EXPECT_EQ(written, "Velloran: Cannot paint Nope.x: no node 'Nope'\n");

    const std::size_t steps = window.document()->undoSteps().size();
    std::tie(result, written) = withStderr(
        [&] { return window.parts().states.paintParam("length", "fraction", "vertices"); });
    ASSERT_TRUE(result) << written;
    // Making the map costs exactly one undo step, although the call also selects the map and sets
    // up the brush.
    EXPECT_EQ(window.document()->undoSteps().size(), steps + 1);
    const QString made = window.lastMessage();
    EXPECT_TRUE(made.startsWith("Made ")) << made.toStdString();
    EXPECT_TRUE(made.endsWith(", which length.fraction reads: Ctrl paints it toward 0, strokes "
                              "back toward the value"))
        << made.toStdString();
    // "Made " has five characters and the name runs up to the first comma. In "Made m1, which" the
    // comma is at index 7, so 7 - 5 = 2 characters are taken. A change in the wording of the
    // message has to be followed here.
    const QString mapName = made.mid(5, made.indexOf(u',') - 5);
    // The status message is also printed, so a scripted run can read the map's name from the
    // stream.
    EXPECT_NE(written.find(made.toStdString()), std::string::npos);

    const auto* list = window.views().mapsPanel->findChild<QListWidget*>("mapList");
    const auto* value = window.views().mapsPanel->findChild<ValueSlider*>("paintValue");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(list->currentItem(), nullptr);
    // The new map has to be selected in the panel and, below, be the attribute that the brush
    // writes. If the two differed, strokes would go to another map than the one shown.
    EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toString(), mapName);
    EXPECT_EQ(value->value(), 1.0);
    EXPECT_EQ(window.brushSession().tool.settings.brush.attribute, mapName.toStdString());

    ASSERT_TRUE(window.parts().states.paintParam("length", "fraction", "vertices"));
    EXPECT_EQ(window.document()->undoSteps().size(), steps + 1) << "the map is made once";
    // The second call finds the map that the parameter already reads, so the message says
    // "Painting" and not "Made", and no undo step is added.
    EXPECT_EQ(window.lastMessage(), "Painting " + mapName +
                                        ", which length.fraction reads: Ctrl paints it toward 0, "
                                        "strokes back toward the value");

    // The hint depends on the parameter: for the density it also says what 0 means.
    ASSERT_TRUE(window.parts().states.paintParam("scatter", "density", "vertices"));
    EXPECT_TRUE(window.lastMessage().endsWith(
        ", which scatter.density reads: Ctrl paints it toward 0 (no hair there), strokes back "
        "toward the value"))
        << window.lastMessage().toStdString();
}

TEST(MainWindowUiState, TheClickedLookdevChoiceIsRestoredByTheNextWindow) {
    QSettings settings;
    // Without a stored key the windows below start from the default, which is on.
    settings.remove(lookdevSettingsKey.toString());
    {
        MainWindow scripted;
        // This switches lookdev through the view settings and not through the check box, in a
        // window that was never made interactive.
        scripted.parts().viewSettings.setLookdev(false);
        scripted.loadUiSettings();
        EXPECT_FALSE(settings.contains(lookdevSettingsKey.toString()))
            << "a scripted switch is not the user's choice";
    }
    {
        MainWindow window;
        window.setInteractive(true);
        // The click toggles the box from on to off. In an interactive window it counts as the
        // user's choice and is stored for the window of the next block.
        window.views().displayPage->lookdevCheck()->click();
        EXPECT_FALSE(window.shown().lookdevOn);
    }
    {
        MainWindow next;
        next.setInteractive(true);
        // A new window starts with lookdev on whatever is stored; only loadUiSettings() applies
        // the stored choice.
        EXPECT_TRUE(next.shown().lookdevOn) << "before the settings are read";
        next.loadUiSettings();
        EXPECT_FALSE(next.views().displayPage->lookdevCheck()->isChecked());
        EXPECT_FALSE(next.shown().lookdevOn);
        // The second click turns lookdev on again and has to replace the stored false.
        next.views().displayPage->lookdevCheck()->click();
    }
    MainWindow again;
    again.loadUiSettings();
    // On is also the default, but had the stored false remained, loading would have turned lookdev
    // off here.
    EXPECT_TRUE(again.shown().lookdevOn);
    EXPECT_TRUE(again.views().displayPage->lookdevCheck()->isChecked());
    settings.remove(lookdevSettingsKey.toString());
}

// The settings file of this test alone, under its folder: every window the test starts reads
// and writes it, as the program's next start reads the user's.
class OwnSettingsFile {
public:
    OwnSettingsFile() {
        // setPath() works for the whole process and does not reach QSettings objects that already
        // exist, so this object has to be created before any window.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromStdString(velloran::test::testFolder().string()));
    }
    ~OwnSettingsFile() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           qEnvironmentVariable("XDG_CONFIG_HOME"));
    }
    // A copy would reset the path in its destructor while the first object still relied on it.
    OwnSettingsFile(const OwnSettingsFile&) = delete;
    OwnSettingsFile& operator=(const OwnSettingsFile&) = delete;
    // Every key with its value, as the file holds them now.
    static QStringList stored() {
        // A new settings object is made for each call, so the list shows the current state and not
        // an earlier reading.
        QSettings settings;
        QStringList entries;
        for (const QString& key : settings.allKeys())
            entries << key + "=" + settings.value(key).toString();
        return entries;
    }
};

// A start of the program on the settings: an interactive window that read them.
std::unique_ptr<MainWindow> started() {
    auto window = std::make_unique<MainWindow>();
    // The window is made interactive before the settings are read, so the tests also show that
    // reading them does not count as a choice and stores nothing.
    window->setInteractive(true);
    window->loadUiSettings();
    return window;
}

TEST(MainWindowUiState, ASettingIsStoredOnlyWhenTheUserOrTheirCommandChangesIt) {
    // Declared first, so it is destroyed last: the windows are gone before the path changes back.
    const OwnSettingsFile settings;
    // The lists below are compared whole, so a key already in the file would spoil each of them.
    ASSERT_TRUE(OwnSettingsFile::stored().isEmpty());
    {
        const std::unique_ptr<MainWindow> first = started();
        EXPECT_TRUE(first->views().overlay->railLabelsPinned())
            << "the first start shows the labels";
        EXPECT_TRUE(first->shown().lookdevOn);
        EXPECT_EQ(OwnSettingsFile::stored(), QStringList()) << "nothing chosen, nothing stored";
    }
    {
        const std::unique_ptr<MainWindow> second = started();
        EXPECT_TRUE(second->views().overlay->railLabelsPinned()) << "nor on a later start";
        EXPECT_TRUE(second->menuActions().railLabelsAction->isChecked());
        // Only the key of the clicked switch may appear; the pinned labels, shown by default, stay
        // unstored.
        second->views().displayPage->lookdevCheck()->click();
        EXPECT_FALSE(second->shown().lookdevOn);
        EXPECT_EQ(OwnSettingsFile::stored(), QStringList({"display/lookdev=false"}));

        second->setDocument(windowtest::fixtureGroom());
        auto* render = second->views().overlay->findChild<QAbstractButton*>("renderButton");
        ASSERT_NE(render, nullptr);
        // Lookdev was just switched off, so Render has to turn it on, and the stored value goes
        // from false to true.
        render->click();
        EXPECT_TRUE(second->shown().lookdevOn);
        EXPECT_TRUE(second->views().displayPage->lookdevCheck()->isChecked());
        EXPECT_EQ(second->lastMessage(), "Render turned on Lookdev in Display");
        EXPECT_EQ(OwnSettingsFile::stored(), QStringList({"display/lookdev=true"}))
            << "Render is the user's command";

        // trigger() acts like choosing the menu entry, so the checked action becomes unchecked and
        // the labels are unpinned. The next start shows whether that was stored.
        second->menuActions().railLabelsAction->trigger();
        EXPECT_FALSE(second->views().overlay->railLabelsPinned());
    }
    const std::unique_ptr<MainWindow> third = started();
    EXPECT_TRUE(third->shown().lookdevOn);
    EXPECT_TRUE(third->views().displayPage->lookdevCheck()->isChecked());
    // Unpinned labels differ from the default, so this value can only come from the file.
    EXPECT_FALSE(third->views().overlay->railLabelsPinned());
    EXPECT_FALSE(third->menuActions().railLabelsAction->isChecked());
    EXPECT_EQ(OwnSettingsFile::stored(),
              QStringList({"display/lookdev=true", "ui/railLabels=false"}));
}

} // namespace
} // namespace velloran::app
