// The presets menu and the preset commands of the main window, over scratch preset folders.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/document/builtInPresetFolder.h"
#include "app/graph/GraphViewState.h"
#include "app/graph/NodeGraphView.h"
#include "app/overlay/OverlayHost.h"
#include "app/window/MainWindow.h"
#include "app/window/windowSettingsKeys.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"
#include "windowPresetFixtures.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

using windowtest::PresetFolders;
using windowtest::presetText;

// The menu's entries top to bottom: "-" for a separator, else the text, " >" on a submenu and
// " [off]" when disabled.
std::vector<std::string> menuEntries(const QMenu& menu) {
    // A submenu's mark comes before the disabled mark, so an enabled submenu Hair reads "Hair >"
    // and a disabled plain entry reads "Copy Graph [off]". Comparing whole lists checks order,
    // separators and enabled state at once.
    std::vector<std::string> out;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            out.push_back("-");
            continue;
        }
        out.push_back(action->text().toStdString() + (action->menu() ? " >" : "") +
                      (action->isEnabled() ? "" : " [off]"));
    }
    return out;
}

// Looks only at the menu's own entries and matches the whole text. An entry further down is
// reached one level at a time, through menu() of the entry found. Null when there is no such text.
QAction* menuEntry(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// A file that cannot be opened gives an empty string, which matches none of the texts expected
// here and does not parse as JSON.
QString savedPresetText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The end of the menu while a groom is open, with all commands enabled. The leading "-" is the
// separator below the presets or below the lines that say there are none.
const std::vector<std::string> presetCommandEntries = {"-", "Save as Preset...", "-", "Copy Graph",
                                                       "Paste Graph"};

// The list is taken by value, so the commands are appended to the function's own copy and the
// caller's list stays as it was.
std::vector<std::string> withCommands(std::vector<std::string> head) {
    head.insert(head.end(), presetCommandEntries.begin(), presetCommandEntries.end());
    return head;
}

// What a menu without presets says before its commands: that there are none, and the folders
// searched, first to last.
std::vector<std::string> noPresetsLines(const PresetFolders& folders) {
    // Each line is disabled, as it is there to be read. The folders are indented by four spaces,
    // and the built-in folder comes last, after the user's.
    std::vector<std::string> lines{"No presets found. Looked for .json files in: [off]"};
    for (const QString& folder : {folders.first.path(), folders.second.path(), folders.user.path(),
                                  QString::fromStdString(builtInPresetFolder())})
        lines.push_back("    " + folder.toStdString() + " [off]");
    return lines;
}

TEST(MainWindowPresetsMenu, WithoutPresetsItSaysSoAndHoldsTheCommandsEnabledOnlyWithAGroom) {
    const PresetFolders folders;
    MainWindow window;
    window.parts().presets.fillMenu();
    std::vector<std::string> closed = noPresetsLines(folders);
    // The disabled commands are spelled out because withCommands() adds them as they are with a
    // groom open.
    closed.insert(closed.end(),
                  {"-", "Save as Preset... [off]", "-", "Copy Graph [off]", "Paste Graph [off]"});
    EXPECT_EQ(menuEntries(*window.menuActions().presetsMenu), closed);
    // The menu is filled again after the groom is set, and only the commands change: the lines
    // about the missing presets stay, since the folders are still empty.
    window.setDocument(windowtest::fixtureGroom());
    window.parts().presets.fillMenu();
    EXPECT_EQ(menuEntries(*window.menuActions().presetsMenu),
              withCommands(noPresetsLines(folders)));
    // The tooltip names the user's preset folder, the one a save writes to, and not the first
    // folder of the search.
    EXPECT_EQ(menuEntry(*window.menuActions().presetsMenu, "Save as Preset...")->toolTip(),
              "This groom's graph, its layout and its scalp's size as a preset in your preset "
              "folder (" +
                  folders.user.path() + ")");
}

TEST(MainWindowPresetsMenu, UncategorisedPresetsAloneStandFirstWithoutASeparator) {
    const PresetFolders folders;
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // The file that should come second lies in the folder searched first. "One" before "Two"
    // therefore shows that the presets of all folders are sorted together and not listed folder by
    // folder.
    PresetFolders::write(folders.first, "b_two", presetText(*window.document(), "Two"));
    PresetFolders::write(folders.second, "a_one", presetText(*window.document(), "One"));
    window.parts().presets.fillMenu();
    EXPECT_EQ(menuEntries(*window.menuActions().presetsMenu), withCommands({"One >", "Two >"}));
}

TEST(MainWindowPresetsMenu, CategoriesFollowTheFixedOrderThenByteOrder) {
    const PresetFolders folders;
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    const GroomDocument& groom = *window.document();
    // The folder is held by reference because a QTemporaryDir cannot be copied.
    const struct {
        const QTemporaryDir& folder;
        const char* name;
        std::string text;
    } presets[] = {
        {folders.first, "loose", presetText(groom, "Loose", "", "No category")},
        {folders.first, "lower_hair", presetText(groom, "Lower hair", "hair")},
        {folders.first, "zeta", presetText(groom, "Zeta one", "Zeta")},
        {folders.second, "addon", presetText(groom, "Add one", "Add-ons")},
        {folders.second, "bob", presetText(groom, "Bob", "Hair", "A short bob")},
        {folders.second, "bird", presetText(groom, "Bird", "Feathers")},
        {folders.first, "twin", presetText(groom, "First twin")},
        {folders.second, "twin", presetText(groom, "Second twin")},
        {folders.second, "broken", "{\"about\": "},
    };
    // write() gives the path of the file made. An empty path stops the test here, before a missing
    // file could look like a fault in the menu's order.
    for (const auto& preset : presets)
        ASSERT_FALSE(PresetFolders::write(preset.folder, preset.name, preset.text).isEmpty());
    window.parts().presets.fillMenu();
    // Hair and Feathers come first, in the fixed order. The rest follow by byte value: "A" is 65,
    // "Z" 90 and "h" 104, so Add-ons, Zeta, hair. Presets without a category stand below the
    // separator, sorted by file name and not by title: broken, loose, twin, which puts "First
    // twin" after "Loose". The second folder's twin is hidden by the first folder's.
    const QMenu& menu = *window.menuActions().presetsMenu;
    // "Fur" and the other fixed categories without presets have no submenu; "hair" stays apart.
    EXPECT_EQ(menuEntries(menu),
              withCommands({"Hair >", "Feathers >", "Add-ons >", "Zeta >", "hair >", "-",
                            "Broken >", "Loose >", "First twin >"}));
    // "Lower hair" is not in here: categories are compared with their case, so "hair" makes a
    // submenu of its own.
    EXPECT_EQ(menuEntries(*menuEntry(menu, "Hair")->menu()), std::vector<std::string>{"Bob >"});

    const QAction* bob = menuEntry(*menuEntry(menu, "Hair")->menu(), "Bob");
    EXPECT_EQ(bob->toolTip(), "A short bob");
    // The entry shows the title from the file, but its data holds the file's name without the
    // ending, which is the name the preset commands look up.
    EXPECT_EQ(bob->data().toString(), "bob");
    EXPECT_EQ(menuEntries(*bob->menu()), (std::vector<std::string>{"Apply", "Apply on a Mesh...",
                                                                   "Insert after selected node"}));
    // A QMenu does not show its actions' tooltips unless told to, so without this the description
    // would be set and never seen.
    EXPECT_TRUE(bob->menu()->toolTipsVisible());
    // An empty description shows the name.
    EXPECT_EQ(menuEntry(*menuEntry(menu, "Zeta")->menu(), "Zeta one")->toolTip(), "zeta");
    // A file cut off in the middle of its JSON still gets an entry, titled after its file name,
    // and the tooltip gives the reason.
    EXPECT_TRUE(menuEntry(menu, "Broken")->toolTip().startsWith("Cannot be read: "))
        << menuEntry(menu, "Broken")->toolTip().toStdString();
    // The title alone tells the two twins apart, as both have the name "twin".
    EXPECT_EQ(menuEntry(menu, "First twin")->data().toString(), "twin");
}

TEST(MainWindowPresetsMenu, AnOpenGroomAddsApplyAtEachFilling) {
    const PresetFolders folders;
    MainWindow window;
    window.setInteractive(false);
    PresetFolders::write(folders.first, "bob",
                         presetText(*windowtest::fixtureGroom(), "Bob", "Hair"));
    window.parts().presets.fillMenu();
    // The entries are looked up from the top at each call, because a filling replaces the submenus
    // and a pointer kept from before would be out of date.
    const auto bobEntries = [&] {
        return menuEntries(
            *menuEntry(*menuEntry(*window.menuActions().presetsMenu, "Hair")->menu(), "Bob")
                 ->menu());
    };
    // Without a groom "Apply" is left out altogether, while the insert command stays in the menu,
    // disabled.
    EXPECT_EQ(bobEntries(),
              (std::vector<std::string>{"Apply on a Mesh...", "Insert after selected node [off]"}));
    // "Apply on a Mesh..." without a mesh and outside an interactive run reports and asks nothing.
    menuEntry(
        *menuEntry(*menuEntry(*window.menuActions().presetsMenu, "Hair")->menu(), "Bob")->menu(),
        "Apply on a Mesh...")
        ->trigger();
    // The trigger reaches startFromPreset's refusal: with no mesh given and no one to ask, the
    // message says what to do first.
    EXPECT_TRUE(window.lastMessage().startsWith("A preset needs a groom"))
        << window.lastMessage().toStdString();

    window.setDocument(windowtest::fixtureGroom());
    window.parts().presets.fillMenu();
    EXPECT_EQ(bobEntries(), (std::vector<std::string>{"Apply", "Apply on a Mesh...",
                                                      "Insert after selected node"}));
    menuEntry(
        *menuEntry(*menuEntry(*window.menuActions().presetsMenu, "Hair")->menu(), "Bob")->menu(),
        "Apply")
        ->trigger();
    EXPECT_EQ(window.lastMessage(), "Applied the preset Bob: 9 nodes");
}

TEST(MainWindowPresetsMenu, TheCommandEntriesRunTheirCommands) {
    const PresetFolders folders;
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    window.parts().presets.fillMenu();
    // The graph view starts hidden, and the save entry has to show it, because the question for
    // the preset's name is asked in that view.
    ASSERT_TRUE(window.views().graphView->isHidden());
    menuEntry(*window.menuActions().presetsMenu, "Save as Preset...")->trigger();
    ASSERT_FALSE(window.views().graphView->isHidden());
    ASSERT_TRUE(window.views().graphView->isPromptOpen());
    // Setting the text and accepting it stands for a person typing the name. Only then is the file
    // written.
    window.views().graphView->setPromptText("quick look");
    window.views().graphView->acceptPrompt();
    // The name is used as typed, with its space, and gets the ending .json.
    const QString saved = folders.user.filePath("quick look.json");
    EXPECT_EQ(window.lastMessage(), "Saved the preset quick look to " + saved);
    EXPECT_TRUE(QFile::exists(saved));

    menuEntry(*window.menuActions().presetsMenu, "Copy Graph")->trigger();
    EXPECT_TRUE(window.lastMessage().startsWith("Copied the graph as text (9 nodes)"))
        << window.lastMessage().toStdString();
    // Pasting takes the text that "Copy Graph" left just above, hence the same 9 nodes; the two
    // steps cannot change places.
    menuEntry(*window.menuActions().presetsMenu, "Paste Graph")->trigger();
    EXPECT_EQ(window.lastMessage(), "Pasted groom: 9 nodes (Ctrl+Z undoes it)");
}

TEST(MainWindowPresetsMenu, RefillingOftenKeepsOnlyTheLastFilling) {
    const PresetFolders folders;
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    PresetFolders::write(folders.first, "bob", presetText(*window.document(), "Bob", "Hair"));
    PresetFolders::write(folders.first, "loose", presetText(*window.document(), "Loose"));
    window.parts().presets.fillMenu();
    // A QPointer turns null when its object is deleted, so it shows later whether the first
    // filling's submenu is really gone.
    const QPointer<QMenu> first = menuEntry(*window.menuActions().presetsMenu, "Hair")->menu();
    // Each opening refills it.
    for (int opening = 0; opening < 100; ++opening)
        emit window.menuActions().presetsMenu->aboutToShow();
    // Deferred deletions wait for an event loop, and the test runs none. This call carries them
    // out for all objects, since the receiver is null; without it the old submenus would still be
    // counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // Only the submenus of Hair and Loose may hang directly on the menu. If each of the 101
    // fillings had left its two behind, there would be 202.
    EXPECT_EQ(
        window.menuActions().presetsMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(),
        2);
    // Searching all levels adds Bob's submenu inside Hair, so 3.
    EXPECT_EQ(window.menuActions().presetsMenu->findChildren<QMenu*>().size(), 3);
    EXPECT_EQ(menuEntries(*window.menuActions().presetsMenu),
              withCommands({"Hair >", "-", "Loose >"}));
}

TEST(MainWindowPresetCommands, ANameIsLookedUpInTheFoldersInOrderAndAPathIsUsedAsItIs) {
    const PresetFolders folders;
    const windowtest::WindowFiles files;
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    const GroomDocument& groom = *window.document();
    PresetFolders::write(folders.first, "twin", presetText(groom, "First twin"));
    PresetFolders::write(folders.second, "twin", presetText(groom, "Second twin"));
    // This file lies outside the preset folders, so it can only be found by its path.
    const QString outside = files.text("elsewhere.json", presetText(groom, "Elsewhere").c_str());

    EXPECT_TRUE(window.parts().presets.applyPreset("twin"));
    EXPECT_EQ(window.lastMessage(), "Applied the preset First twin: 9 nodes");
    // The undo step, like the message, carries the preset's title and not the name "twin" it was
    // asked for by.
    EXPECT_EQ(window.document()->undoText(), "Undo preset First twin");
    EXPECT_TRUE(window.parts().presets.applyPreset(outside));
    EXPECT_EQ(window.lastMessage(), "Applied the preset Elsewhere: 9 nodes");

    // Names with a slash that lead to no preset get the same answer as a plain unknown name.
    const struct {
        const char* preset;
        const char* message;
    } missing[] = {{"nope", "No preset named nope"},
                   {"../x", "No preset named ../x"},
                   {"a/b", "No preset named a/b"}};
    for (const auto& c : missing) {
        EXPECT_FALSE(window.parts().presets.applyPreset(c.preset));
        EXPECT_EQ(window.lastMessage(), c.message);
        // Applying and inserting look a preset up alike, so both must give the same message.
        EXPECT_FALSE(window.parts().presets.insertPreset(c.preset));
        EXPECT_EQ(window.lastMessage(), c.message);
    }
}

// No preset named bob is written either, yet the messages speak of the groom: an open groom is
// checked for before the preset is looked up.
TEST(MainWindowPresetCommands, WithoutAGroomEachCommandSaysSo) {
    const PresetFolders folders;
    MainWindow window;
    EXPECT_FALSE(window.parts().presets.applyPreset("bob"));
    EXPECT_EQ(window.lastMessage(), "No groom open to apply the preset bob to");
    EXPECT_FALSE(window.parts().presets.insertPreset("bob"));
    EXPECT_EQ(window.lastMessage(), "No groom open to insert the preset bob into");
    EXPECT_FALSE(window.parts().presets.savePreset("bob", false));
    EXPECT_EQ(window.lastMessage(), "No groom open to save as a preset");
}

TEST(MainWindowPresetCommands, AFailingPresetLeavesGraphAndUndoListAlone) {
    const PresetFolders folders;
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // The preset starts as a valid one and gets one node of an unknown type. It can thus be read
    // and found, and fails only when its graph is to be applied.
    nlohmann::json broken = nlohmann::json::parse(presetText(*window.document(), "Broken"));
    broken["nodes"].push_back({{"name", "ghost"}, {"type", "NoSuchType"}});
    PresetFolders::write(folders.first, "broken", broken.dump());
    // The graph is copied here, so later comparisons are with its state before any command ran.
    const nlohmann::json graph = window.document()->graphJson;
    const std::size_t steps = window.document()->undoSteps().size();

    EXPECT_FALSE(window.parts().presets.applyPreset("broken"));
    EXPECT_TRUE(window.lastMessage().startsWith("Cannot apply the preset broken: "))
        << window.lastMessage().toStdString();
    // The message must be longer than its fixed beginning, so some reason has to follow it,
    // whatever its words are.
    EXPECT_GT(window.lastMessage().size(), QString("Cannot apply the preset broken: ").size());
    EXPECT_EQ(window.document()->graphJson, graph);
    EXPECT_EQ(window.document()->undoSteps().size(), steps);

    // This is valid JSON without a graph, a different failure from the unknown type above, and the
    // message names the file it came from.
    PresetFolders::write(folders.first, "empty", "{\"about\": {}}");
    EXPECT_FALSE(window.parts().presets.insertPreset("empty"));
    EXPECT_EQ(window.lastMessage().toStdString(),
              "Cannot insert the preset empty: no Velloran graph in " +
                  folders.first.filePath("empty.json").toStdString());
    EXPECT_EQ(window.document()->graphJson, graph);
    EXPECT_EQ(window.document()->undoSteps().size(), steps);
}

// The Compound node the insertion made: the one node not in `before`.
std::string insertedNode(const GroomDocument& document, const std::vector<NodeSummary>& before) {
    // Rows are compared whole, so a node counts as new when no earlier row equals it. The caller
    // has to take `before` ahead of the insertion; an empty name means that nothing was added.
    for (const NodeSummary& row : document.nodes())
        if (std::find(before.begin(), before.end(), row) == before.end())
            return row.name;
    return {};
}

TEST(MainWindowPresetCommands, InsertingGoesBeforeTheOutputOrAfterTheEditorsCurrentNode) {
    const PresetFolders folders;
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    PresetFolders::write(folders.first, "curls", presetText(*window.document(), "Curls"));
    // With the graph view hidden there is no current node to go by, so the first insertion has to
    // land after the last node, before the output.
    ASSERT_TRUE(window.views().graphView->isHidden());

    std::vector<NodeSummary> before = window.document()->nodes();
    ASSERT_TRUE(window.parts().presets.insertPreset("curls"));
    std::string compound = insertedNode(*window.document(), before);
    ASSERT_FALSE(compound.empty());
    // The whole preset counts as one node in the groom's graph: 9 and 1 make 10, and the second
    // insertion below makes 11.
    EXPECT_EQ(window.lastMessage().toStdString(), "Inserted Curls: 10 nodes as " + compound +
                                                      " after the last node (Ctrl+Z undoes it)");
    EXPECT_EQ(window.document()->undoText(), "Undo insert Curls");

    // Selecting a node also shows the graph view, and its current node then decides where the next
    // insertion goes.
    ASSERT_TRUE(window.parts().graphCommands.selectNode("length"));
    ASSERT_FALSE(window.views().graphView->isHidden());
    // The list is taken anew, or the first Compound node would count as new as well and be found
    // instead of the second.
    before = window.document()->nodes();
    ASSERT_TRUE(window.parts().presets.insertPreset("curls"));
    compound = insertedNode(*window.document(), before);
    EXPECT_EQ(window.lastMessage().toStdString(),
              "Inserted Curls: 11 nodes as " + compound + " after length (Ctrl+Z undoes it)");
    // The inserted node becomes the current one and the only one selected, so another insertion
    // would follow it and not "length".
    EXPECT_EQ(window.views().graphView->state().currentNode, compound);
    EXPECT_EQ(window.views().graphView->state().selection, std::vector<std::string>{compound});
}

TEST(MainWindowPresetCommands, SavingRefusesAnExistingNameUnlessReplacing) {
    const PresetFolders folders;
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // The old content has no "nodes", so the checks below can tell an untouched file from a
    // replaced one.
    const QString path = PresetFolders::write(folders.user, "mine", "{\"old\": true}");
    const std::size_t steps = window.document()->undoSteps().size();
    const bool modified = window.document()->modified;

    EXPECT_FALSE(window.parts().presets.savePreset("mine", false));
    EXPECT_EQ(window.lastMessage(), "Cannot save the preset mine: a preset named mine exists");
    EXPECT_EQ(savedPresetText(path), "{\"old\": true}");

    EXPECT_TRUE(window.parts().presets.savePreset("mine", true));
    EXPECT_EQ(window.lastMessage(), "Saved the preset mine to " + path);
    EXPECT_TRUE(nlohmann::json::parse(savedPresetText(path).toStdString()).contains("nodes"));
    // Saving a preset writes a file but does not edit the groom: it adds no undo step and leaves
    // the modified flag as it was.
    EXPECT_EQ(window.document()->undoSteps().size(), steps);
    EXPECT_EQ(window.document()->modified, modified);

    // An empty name is refused for itself, and the message then has nothing between "preset" and
    // the colon.
    EXPECT_FALSE(window.parts().presets.savePreset("", false));
    EXPECT_EQ(window.lastMessage(), "Cannot save the preset : a preset needs a name");
}

TEST(MainWindowPresetCommands, StartingFromAPresetMakesTheGroomOnTheMeshFirst) {
    const PresetFolders folders;
    // The new groom's mesh joins the recent files: the other suites' list stays as it was.
    const QVariant recent = QSettings().value(recentFilesSettingsKey);
    // The guard also runs when an ASSERT leaves the test early. It is declared before the window
    // and so acts after the window is destroyed. A list that was not there before is removed
    // again, not stored as an empty value.
    const auto restoreRecent = qScopeGuard([&] {
        if (recent.isValid())
            QSettings().setValue(recentFilesSettingsKey, recent);
        else
            QSettings().remove(recentFilesSettingsKey);
    });
    const windowtest::WindowFiles files;
    MainWindow window;
    PresetFolders::write(folders.first, "bob",
                         presetText(*windowtest::fixtureGroom(), "Bob", "Hair"));
    int asked = 0;
    // This stands in for the file dialog: it counts the calls, checks what would be asked and
    // returns an empty path, which is what a cancelled dialog gives.
    window.fileAsk().pathToOpen = [&](const QString& title, const QString& filter) {
        ++asked;
        EXPECT_EQ(title, "A Mesh for the Preset");
        EXPECT_EQ(filter, "Meshes (*.obj *.abc)");
        return QString();
    };

    window.setInteractive(false);
    // The same call is made twice with no mesh. Outside an interactive run it must report and not
    // ask, so `asked` stays 0; in an interactive run it asks once.
    EXPECT_FALSE(window.parts().presets.startFromPreset("bob", ""));
    EXPECT_EQ(window.lastMessage(),
              "A preset needs a groom: make one on a mesh first (New Groom on "
              "Mesh), then apply bob");
    EXPECT_EQ(asked, 0);

    // A cancelled dialog gives false and says nothing.
    window.setInteractive(true);
    const QStringList reported = windowtest::reportedLines(
        [&] { EXPECT_FALSE(window.parts().presets.startFromPreset("bob", "")); });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(reported, QStringList());
    // A cancelled start must not leave a half-made groom behind, so there is still no document.
    EXPECT_FALSE(window.document());

    window.setInteractive(false);
    // With a mesh given, the groom is made on it first and the preset is then applied to it, so
    // the preset is the step to undo.
    ASSERT_TRUE(window.parts().presets.startFromPreset("bob", files.squareObj("head.obj")));
    ASSERT_NE(window.document(), nullptr);
    EXPECT_TRUE(window.lastMessage().startsWith("Applied the preset Bob: 9 nodes"))
        << window.lastMessage().toStdString();
    EXPECT_EQ(window.document()->undoText(), "Undo preset Bob");
    EXPECT_FALSE(window.views().overlay->startHintShown());
}

} // namespace
} // namespace velloran::app
