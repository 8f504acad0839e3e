// The preset commands' messages in the status line of a window on the display, and the presets
// menu as a person sees it, with presets and without.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/ui/RoundButton.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"
#include "windowPresetFixtures.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using windowtest::PresetFolders;
using windowtest::presetText;

// The test runs the commands directly and reads two places: lastMessage(), which holds what a
// command reported last, and the status label, which shows only part of it. The interactive flag
// is switched off halfway, so the order of the steps matters: each check compares with the text an
// earlier step left in the label.
TEST(MainWindowPresetsShownGl, ErrorsAndStatusShowInTheStatusLineAndInsertionsOnlyLog) {
    const PresetFolders folders;
    MainWindow window;
    // The plain path: the look-dev renderer is the look-dev suites' to picture.
    window.views().viewport->renderer().setLookdev(false);
    window.setInteractive(true);
    window.setDocument(windowtest::fixtureGroom());
    // The preset is made from the open groom's own graph, so applying it must give the same 9
    // nodes.
    PresetFolders::write(folders.first, "bob", presetText(*window.document(), "Bob", "Hair"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto* status = window.findChild<QLabel*>("statusLabel");
    ASSERT_NE(status, nullptr);

    ASSERT_TRUE(window.parts().presets.applyPreset("bob"));
    EXPECT_EQ(status->text(), "Applied the preset Bob: 9 nodes");
    EXPECT_FALSE(window.parts().presets.applyPreset("nope"));
    EXPECT_EQ(status->text(), "No preset named nope");

    const QString before = status->text();
    ASSERT_TRUE(window.parts().presets.insertPreset("bob"));
    // The count is the groom's 9 nodes plus the one node that holds the inserted preset, so 10.
    EXPECT_TRUE(window.lastMessage().startsWith("Inserted Bob: 10 nodes as "))
        << window.lastMessage().toStdString();
    EXPECT_FALSE(status->text().startsWith("Inserted")) << status->text().toStdString();

    ASSERT_TRUE(window.parts().presets.savePreset("mine", false));
    EXPECT_TRUE(status->text().startsWith("Saved the preset mine to "))
        << status->text().toStdString();
    // Outside an interactive run a status stays off the screen; an error does not.
    window.setInteractive(false);
    // Copying succeeds and so does the save below, yet the label must still name "mine", the last
    // status shown while the window was interactive.
    ASSERT_TRUE(windowtest::choosePresetsEntry(window, "copyGraph"));
    ASSERT_TRUE(window.parts().presets.savePreset("other", false));
    EXPECT_TRUE(status->text().startsWith("Saved the preset mine to "))
        << status->text().toStdString();
    // The save just above made "other", so the same name without replacing fails here. That gives
    // the error which has to reach the label outside an interactive run.
    EXPECT_FALSE(window.parts().presets.savePreset("other", false));
    EXPECT_EQ(status->text(), "Cannot save the preset other: a preset named other exists");
}

TEST(MainWindowPresetsShownGl, TheMenuAsAPersonSeesIt) {
    const PresetFolders folders;
    MainWindow window;
    window.views().viewport->renderer().setLookdev(false);
    window.setDocument(windowtest::fixtureGroom());
    const GroomDocument& groom = *window.document();
    // Two presets share the category Hair, one stands alone in Fur and one has no category, so the
    // picture holds submenus of both kinds.
    PresetFolders::write(folders.first, "bob", presetText(groom, "Short bob", "Hair", "A bob"));
    PresetFolders::write(folders.first, "curls", presetText(groom, "Loose curls", "Hair"));
    PresetFolders::write(folders.first, "fox", presetText(groom, "Fox pelt", "Fur"));
    PresetFolders::write(folders.second, "mine", presetText(groom, "My look"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.parts().presets.fillMenu();
    QMenu& menu = *window.menuActions().presetsMenu;
    // popup() returns at once, where exec() would wait for a choice and the test could not go on.
    menu.popup(window.mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // The submenu is fetched only after the menu has opened, because opening refills the menu and
    // replaces the submenus of the earlier filling. Hair is the first entry, since it leads the
    // fixed category order.
    QMenu* hair = menu.actions().front()->menu();
    ASSERT_NE(hair, nullptr);
    hair->popup(menu.mapToGlobal(QPoint(menu.width(), 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hair));

    const QDir folder(QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS));
    // mkpath(".") makes the folder itself with its parents, and also succeeds when it is already
    // there.
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QImage shown = menu.grab().toImage();
    const QImage submenu = hair->grab().toImage();
    EXPECT_TRUE(shown.save(folder.filePath("presets-menu.png")));
    EXPECT_TRUE(submenu.save(folder.filePath("presets-menu-hair.png")));
    // Every entry fits: the menu is as tall as its entries and wider than its longest text.
    EXPECT_GE(shown.height(), menu.actionGeometry(menu.actions().back()).bottom());
    EXPECT_GT(menu.width(), menu.fontMetrics().horizontalAdvance("Save as Preset..."));
    hair->close();
    menu.close();
}

// No document is set, so the overlay shows its empty card, and the click on its button has to open
// the same presets menu that the other tests fill by hand.
TEST(MainWindowPresetsShownGl, StartingFromAPresetWithoutPresetsSaysWhereTheyAreLookedFor) {
    const PresetFolders folders;
    MainWindow window;
    window.resize(900, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* start = window.views().overlay->findChild<RoundButton*>("emptyPreset");
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isVisible()) << "the empty card offers it";
    QTest::mouseClick(start, Qt::LeftButton);
    QMenu& menu = *window.menuActions().presetsMenu;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));

    const QList<QAction*> entries = menu.actions();
    // The entries are read by index up to 3: the heading, then the first, second and user folders.
    // The size is asserted first so that a shorter menu stops the test.
    ASSERT_GE(entries.size(), 4);
    EXPECT_EQ(entries[0]->text(), "No presets found. Looked for .json files in:");
    // The folder lines are indented with spaces, which trimmed() takes off before the comparison
    // with the path.
    EXPECT_EQ(entries[1]->text().trimmed(), folders.first.path());
    EXPECT_EQ(entries[3]->text().trimmed(), folders.user.path());
    EXPECT_FALSE(entries[0]->isEnabled()) << "a line to read, not a command";
    const QDir folder(QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QImage shown = menu.grab().toImage();
    EXPECT_TRUE(shown.save(folder.filePath("presets-menu-none.png")));
    EXPECT_GT(menu.width(), menu.fontMetrics().horizontalAdvance(folders.user.path()))
        << "the folders are read in full";
    menu.close();
}

} // namespace
} // namespace velloran::app
