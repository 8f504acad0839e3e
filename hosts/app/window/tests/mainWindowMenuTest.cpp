// The main menu: every entry with its text, object name, keys, check state and enabled rule;
// the marks of the tools and modes, the theme choice and the rail labels; the help entries
// offered only with their address.
#include "../../ui/tests/qtPrinters.h"
#include "UrlCatcher.h"
#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/ui/themeChoice.h"
#include "app/ui/updateFeed.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "app/window/helpAddresses.h"
#include "app/window/windowSettingsKeys.h"
#include "windowFixtures.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

// Offered: shown, and so enabled, only where the build names the address it opens.
enum class Enabled { Always, Groom, SavedGroom, Offered };

// One menu entry; an empty text stands for a separator.
struct Entry {
    // Compared character by character, including the ampersand that marks the letter to press in
    // the open menu.
    const char* text;
    // An empty name is checked too: such an entry must have no object name at all.
    const char* name = "";
    QKeySequence keys = {};
    // -1: not checkable.
    int checked = -1;
    // Decides with the groom's state whether the entry is enabled. Reload, for one, needs a groom
    // that has a file, while Save needs only a groom.
    Enabled enabled = Enabled::Always;
    // The object name of the submenu the entry opens, when it opens one.
    const char* submenu = nullptr;
    // Where its keys act: the window's, or every window of the program's.
    Qt::ShortcutContext context = Qt::WindowShortcut;
};

// The title is looked up at any depth, so a nested menu such as Mode has a row of its own beside
// the entry that opens it.
struct Submenu {
    const char* title;
    std::vector<Entry> entries;
};

// An empty sequence, for rows that have to fill the key's place to reach a later field.
const QKeySequence none;

// The expected menus in order: entries are compared by position, so a moved entry fails like a
// changed one. The Edit menu's own entries are absent because their texts and states follow the
// undo list, which a separate test covers. Standard keys such as Open are resolved for the
// platform on which the test runs.
std::vector<Submenu> menuTable() {
    const Entry separator{""};
    // For a submenu "" and nullptr mean different things: Graph Presets opens a menu without an
    // object name, while an entry left at nullptr must open none.
    return {
        {"&File",
         {
             {"&Open Groom...", "openGroom", QKeySequence(QKeySequence::Open)},
             {"&New Groom on Mesh...", "newGroom", QKeySequence(QKeySequence::New)},
             separator,
             {"&Save", "", QKeySequence(QKeySequence::Save), -1, Enabled::Groom},
             {"Save &As...", "saveAs", QKeySequence("Ctrl+Shift+S"), -1, Enabled::Groom},
             {"&Reload from File", "reload", QKeySequence("Ctrl+R"), -1, Enabled::SavedGroom},
             {"&Export", "", QKeySequence("Ctrl+E"), -1, Enabled::Groom},
             {"Save &Image...", "saveImage", none, -1, Enabled::Groom},
             separator,
             {"Add &Prop Mesh...", "addProp"},
             {"Add E&ye...", "addEye"},
             separator,
             {"&Quit", "quit", QKeySequence("Ctrl+Q"), -1, Enabled::Always, nullptr,
              Qt::ApplicationShortcut},
         }},
        {"Undo &History",
         {
             {"Up to 64 MB", "undoMemory", none, 0},
             {"Up to 256 MB", "undoMemory", none, 1},
             {"Up to 1 GB", "undoMemory", none, 0},
             {"Up to 4 GB", "undoMemory", none, 0},
         }},
        {"&View",
         {
             {"&Frame All", "", QKeySequence("F")},
             {"&Graph Editor", "", QKeySequence(Qt::Key_Tab), 0},
             {"Graph &Presets", "", none, -1, Enabled::Always, ""},
             {"&Mode", "", none, -1, Enabled::Always, ""},
             {"&Panels", "", none, -1, Enabled::Always, ""},
             {"Rail &Labels", "railLabels", none, 0},
             {"&Theme", "", none, -1, Enabled::Always, "themeMenu"},
         }},
        {"&Mode",
         {
             {"Groom", "mode_groom", QKeySequence("Ctrl+1"), 1},
             {"Look", "mode_look", QKeySequence("Ctrl+2"), 0},
             {"Cards", "mode_cards", QKeySequence("Ctrl+3"), 0},
             {"Export", "mode_export", QKeySequence("Ctrl+4"), 0},
         }},
        {"&Panels",
         {
             {"&Guide Groups"},
             {"&Node List"},
             {"&Maps"},
             {"&Correctives"},
             {"&Look Settings"},
             {"&Display"},
             {"&Brush"},
         }},
        {"&Theme",
         {
             {"Charcoal", "theme_charcoal", none, 0},
             {"Playful", "theme_playful", none, 1},
             {"Polar", "theme_polar", none, 0},
             {"Studio", "theme_studio", none, 0},
         }},
        {"&Tools",
         {
             {"&Camera", "", none, 1},
             {"&Brush", "", none, 0},
             {"&Select Guides", "", none, 0},
             separator,
             {"&Delete Selected Guides", "deleteGuides", none, -1, Enabled::Groom},
             {"S&ymmetry On/Off", "symmetry", QKeySequence("Alt+Shift+X")},
             separator,
             {"&Transfer Groom to Scalp...", "transfer", none, -1, Enabled::Groom},
             {"&Guides from Photos (Experimental)...", "guidesFromReference", none, -1,
              Enabled::Groom},
             {"T&urntable", "", none, 0},
         }},
        {"&Help",
         {
             {"&Docs"},
             {"&Keyboard Shortcuts"},
             {"Check for &Updates...", "checkForUpdates", none, -1, Enabled::Offered},
             {"C&ommunity", "community", none, -1, Enabled::Offered},
             {"&Support Velloran", "supportVelloran", none, -1, Enabled::Offered},
             {"&About Velloran"},
         }},
    };
}

// Searches all levels below the root and returns the first match, or null when no menu has that
// title, so callers check before use.
QMenu* submenuTitled(QMenu* root, const QString& title) {
    for (QMenu* menu : root->findChildren<QMenu*>())
        if (menu->title() == title)
            return menu;
    return nullptr;
}

// Untitled is a groom without a file: it enables the Groom rows but not the SavedGroom one.
enum class Groom { None, Untitled, Saved };

// Compares every menu of the table with the window's, for one state of the groom. A fatal failure
// in here leaves only this function, and the caller goes on to its next state; the traces tell
// which menu and entry failed.
void expectMenuTable(MainWindow& window, Groom groom) {
    for (const Submenu& submenu : menuTable()) {
        SCOPED_TRACE(submenu.title);
        QMenu* menu = submenuTitled(window.menuActions().menu, submenu.title);
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> actions = menu->actions();
        // Fatal, because the loop below uses the table's index on the menu's own list.
        ASSERT_EQ(actions.size(), qsizetype(submenu.entries.size()));
        for (size_t i = 0; i < submenu.entries.size(); ++i) {
            const Entry& entry = submenu.entries[i];
            const QAction* action = actions[qsizetype(i)];
            SCOPED_TRACE(entry.text);
            // For a separator nothing else is compared, as the other fields have no meaning there.
            if (!*entry.text) {
                EXPECT_TRUE(action->isSeparator());
                continue;
            }
            EXPECT_EQ(action->text(), entry.text);
            EXPECT_EQ(action->objectName(), entry.name);
            EXPECT_EQ(action->shortcut(), entry.keys);
            // An entry with a key must be added to the window as well as to its menu, since its
            // key belongs to the window and not to the open menu.
            if (!entry.keys.isEmpty()) {
                EXPECT_EQ(action->shortcutContext(), entry.context);
                EXPECT_TRUE(window.actions().contains(action));
            }
            // -1 is not checkable, while 0 and 1 are checkable and off or on. An entry that merely
            // is not checked therefore does not pass for one without a mark.
            EXPECT_EQ(action->isCheckable(), entry.checked >= 0);
            if (entry.checked >= 0) {
                EXPECT_EQ(action->isChecked(), entry.checked == 1);
            }
            // Fatal, because the submenu is used right after this.
            ASSERT_EQ(action->menu() != nullptr, entry.submenu != nullptr);
            if (entry.submenu) {
                EXPECT_EQ(action->menu()->objectName(), entry.submenu);
            }
            // An Offered entry is measured against its own visibility, so the table holds whether
            // or not the build names an address: hidden has to mean disabled.
            const bool enabled = entry.enabled == Enabled::Always ||
                                 (entry.enabled == Enabled::Offered && action->isVisible()) ||
                                 (entry.enabled == Enabled::Groom && groom != Groom::None) ||
                                 (entry.enabled == Enabled::SavedGroom && groom == Groom::Saved);
            EXPECT_EQ(action->isEnabled(), enabled);
        }
    }
}

TEST(MainWindowMenu, EveryEntryHasItsTextNameKeysMarkAndEnabledRule) {
    // The table's marks are the defaults, Playful and 256 MB. A stored choice from an earlier run
    // would move them.
    QSettings().remove(theme::themeSettingsKey);
    QSettings().remove(undoMemorySettingsKey);
    MainWindow window;
    ASSERT_NE(window.menuActions().menu, nullptr);
    EXPECT_EQ(window.menuActions().menu->parent(), window.views().overlay);
    QStringList titles;
    for (const QAction* action : window.menuActions().menu->actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Tools", "&Help"}));
    // Qt menus do not show their entries' tooltips unless told to.
    EXPECT_TRUE(window.menuActions().presetsMenu->toolTipsVisible());
    EXPECT_EQ(window.menuActions().railLabelsAction->toolTip(),
              "The tools' and panels' names beside the rails' icons");
    // 16 ms is about sixty ticks a second. The timer must not run before the turntable is switched
    // on.
    EXPECT_EQ(window.views().turntableTimer->interval(), 16);
    EXPECT_FALSE(window.views().turntableTimer->isActive());

    {
        SCOPED_TRACE("no groom");
        expectMenuTable(window, Groom::None);
    }
    // The same window is taken through all three states, so the entries have to follow the change
    // and not just start out right.
    window.setDocument(windowtest::fixtureGroom());
    {
        SCOPED_TRACE("a groom never saved");
        expectMenuTable(window, Groom::Untitled);
    }
    // Having a path is enough for Reload to be enabled; nothing is read from the file here.
    window.setDocument(windowtest::fixtureGroom("/nowhere/fixture.groom"));
    {
        SCOPED_TRACE("a groom with a file");
        expectMenuTable(window, Groom::Saved);
    }
}

TEST(MainWindowMenu, UndoAndRedoFollowTheUndoListAndRedoHasASecondKey) {
    MainWindow window;
    QMenu* edit = submenuTitled(window.menuActions().menu, "&Edit");
    ASSERT_NE(edit, nullptr);
    const QList<QAction*> entries = edit->actions();
    // Fatal, because the entries are used by index below.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries.mid(0, 2),
              QList<QAction*>({window.menuActions().undoAction, window.menuActions().redoAction}));
    EXPECT_TRUE(entries[2]->isSeparator());
    EXPECT_EQ(entries[3]->text(), "Undo &History");
    ASSERT_NE(entries[3]->menu(), nullptr);
    EXPECT_EQ(entries[3]->menu()->objectName(), "undoMemoryMenu");
    // Ctrl+Y on every platform: the standard Redo is Ctrl+Shift+Z on X11, the second key's.
    EXPECT_EQ(window.menuActions().undoAction->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(window.menuActions().redoAction->shortcut(), QKeySequence("Ctrl+Y"));
    // The second key belongs to an action of its own, added to the window but not to the Edit
    // menu, so it has to be found by its key.
    std::vector<QAction*> redoAgain;
    for (QAction* action : window.actions())
        if (action->shortcut() == QKeySequence("Ctrl+Shift+Z"))
            redoAgain.push_back(action);
    ASSERT_EQ(redoAgain.size(), 1u);
    // This action is enabled even now, with nothing to redo, while the menu's Redo is disabled at
    // the same moment.
    EXPECT_TRUE(redoAgain[0]->isEnabled());
    EXPECT_EQ(redoAgain[0]->shortcutContext(), Qt::WindowShortcut);
    // Every window key is bound once.
    for (const QAction* action : window.actions()) {
        if (action->shortcut().isEmpty())
            continue;
        // The count includes the action itself, so 1 means that no other action of the window has
        // the key.
        int same = 0;
        for (const QAction* other : window.actions())
            same += other->shortcut() == action->shortcut();
        EXPECT_EQ(same, 1) << action->shortcut().toString().toStdString();
    }

    EXPECT_FALSE(window.menuActions().undoAction->isEnabled());
    EXPECT_FALSE(window.menuActions().redoAction->isEnabled());
    // With nothing to undo or redo the entries carry the bare words. After an edit the undo entry
    // shows the document's own text for it.
    EXPECT_EQ(window.menuActions().undoAction->text(), "Undo");
    EXPECT_EQ(window.menuActions().redoAction->text(), "Redo");

    window.setDocument(windowtest::fixtureGroom());
    ASSERT_EQ(window.document()->setParam("length", "length", 0.5, true), "");
    window.graphChanged();
    EXPECT_TRUE(window.menuActions().undoAction->isEnabled());
    EXPECT_FALSE(window.menuActions().redoAction->isEnabled());
    EXPECT_EQ(window.menuActions().undoAction->text().toStdString(), window.document()->undoText());
    window.menuActions().undoAction->trigger();
    EXPECT_EQ(window.document()->undoPosition(), 0u);
    EXPECT_TRUE(window.menuActions().redoAction->isEnabled());
    // Triggering the second action brings back the edit just undone, so it does the same as the
    // menu's Redo.
    redoAgain[0]->trigger();
    EXPECT_EQ(window.document()->undoPosition(), 1u);
}

// A key and where it fires, as Qt's shortcut map matches it: in the windows it reaches, and for
// a widget shortcut only while that widget (or, with children, one inside it) has the focus.
struct Binding {
    // Used only in the failure message, to tell which two shortcuts clash.
    std::string name;
    QKeySequence keys;
    // One binding stands for one window. A key that reaches three windows is listed three times,
    // so a clash is found by comparing windows for equality.
    const QWidget* window = nullptr;
    const QWidget* widget = nullptr; // null: the whole window
};

// Class and quoted name, such as QAction 'openGroom'. Many entries have no object name, and their
// text serves instead.
std::string bindingName(const QObject& owner, const QString& text) {
    const QString name = owner.objectName().isEmpty() ? text : owner.objectName();
    return QString::fromLatin1(owner.metaObject()->className()).toStdString() + " '" +
           name.toStdString() + "'";
}

// The windows a window shortcut of the widget fires in: its own, and any tool window of it,
// which shares its parent's shortcuts.
std::vector<const QWidget*> windowsReached(const QWidget& widget) {
    const QWidget* own = widget.window();
    std::vector<const QWidget*> reached{own};
    // A tool window counts for the window of its direct parent. One that belongs to another tool
    // window is not counted for the main window.
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != own && other->windowType() == Qt::Tool && other->parentWidget() &&
            other->parentWidget()->window() == own)
            reached.push_back(other);
    return reached;
}

// Spreads one shortcut over all its keys and all the windows it reaches: two keys in a window that
// has one tool window make four bindings.
void addBindings(std::vector<Binding>& bindings, const std::string& name,
                 const QList<QKeySequence>& keys, Qt::ShortcutContext context,
                 const QWidget& widget) {
    // The widget's own window is right for the two widget contexts. The wider contexts replace it
    // below.
    std::vector<const QWidget*> windows{widget.window()};
    if (context == Qt::ApplicationShortcut) {
        // Takes the windows that exist at this moment, so the caller has to open the side windows
        // before collecting.
        const QWidgetList all = QApplication::topLevelWidgets();
        windows.assign(all.begin(), all.end());
    } else if (context == Qt::WindowShortcut) {
        windows = windowsReached(widget);
    }
    // The widget is recorded only when the focus limits the shortcut. Left null, the binding
    // overlaps with every other one in its window.
    const bool widgetOnly =
        context == Qt::WidgetShortcut || context == Qt::WidgetWithChildrenShortcut;
    for (const QKeySequence& key : keys)
        for (const QWidget* window : windows)
            bindings.push_back({name, key, window, widgetOnly ? &widget : nullptr});
}

// An action fires through the widgets it is added to; a menu's entry through the menu's own
// entry in turn.
void addActionBindings(std::vector<Binding>& bindings, const QAction& action, const QAction& via) {
    // The action stays the same while via climbs: from a mode entry to the Mode menu's entry, to
    // the View menu's, and on until an ordinary widget holds it. QMenu is itself a QWidget, so it
    // has to be tested for first; otherwise the climb would stop at the menu's own popup window.
    for (const QObject* owner : via.associatedObjects()) {
        if (const auto* menu = qobject_cast<const QMenu*>(owner))
            addActionBindings(bindings, action, *menu->menuAction());
        else if (const auto* widget = qobject_cast<const QWidget*>(owner))
            addBindings(bindings, bindingName(action, action.text()), action.shortcuts(),
                        action.shortcutContext(), *widget);
    }
}

TEST(MainWindowMenu, NoTwoShortcutsShareAKeyWhereTheyFire) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // Only widgets that exist are searched, so both side windows are opened before the keys are
    // collected.
    windowtest::chooseTransferWindow(window);
    windowtest::chooseReferenceWindow(window);
    // Every window's widgets and shortcuts, each once: the side windows are the main window's
    // children too.
    std::set<const QObject*> seen;
    std::vector<Binding> bindings;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // findChildren leaves out the widget it is called on, so the window itself is put in
        // first.
        std::vector<QWidget*> widgets{top};
        for (QWidget* child : top->findChildren<QWidget*>())
            widgets.push_back(child);
        // The same action can be met again through another widget or window. insert reports
        // whether it is new, and one visit is enough, because addActionBindings follows all of its
        // owners.
        for (const QWidget* widget : widgets)
            for (const QAction* action : widget->actions())
                if (!action->shortcuts().isEmpty() && seen.insert(action).second)
                    addActionBindings(bindings, *action, *action);
        // A QShortcut fires without any menu, so its parent widget alone decides where it acts.
        for (const QShortcut* shortcut : top->findChildren<QShortcut*>())
            if (seen.insert(shortcut).second)
                addBindings(bindings, bindingName(*shortcut, shortcut->key().toString()),
                            shortcut->keys(), shortcut->context(),
                            *qobject_cast<QWidget*>(shortcut->parent()));
    }
    // An empty list has no clashes, so the test would pass without having looked at anything.
    ASSERT_GT(bindings.size(), 20u) << "the windows' keys were found";
    // Starting the second index after the first compares each pair once and never a binding with
    // itself.
    for (std::size_t a = 0; a < bindings.size(); ++a)
        for (std::size_t b = a + 1; b < bindings.size(); ++b) {
            const Binding& first = bindings[a];
            const Binding& second = bindings[b];
            // Two bindings get in each other's way if either covers the whole window, if they
            // share a widget, or if one widget lies inside the other. Side by side, two widgets
            // may use the same key, since only one of them has the focus.
            const bool overlap = !first.widget || !second.widget || first.widget == second.widget ||
                                 first.widget->isAncestorOf(second.widget) ||
                                 second.widget->isAncestorOf(first.widget);
            EXPECT_FALSE(first.keys == second.keys && first.window == second.window && overlap)
                << first.keys.toString().toStdString() << " in "
                << first.window->objectName().toStdString() << ": " << first.name << " and "
                << second.name;
        }
}

TEST(MainWindowMenu, TheToolMarksShowTheViewportsModeWhateverChangedIt) {
    const QString brushHint =
        "Brush: drag to stroke, Ctrl the opposite, Shift smooths, Shift+click a guide solos it "
        "(off a guide: unfreeze all); B+drag (or middle-drag) sets the radius, M+drag the "
        "strength; Alt+Shift+X symmetry; Alt orbits; Esc leaves";
    const QString selectHint = "Select: click or box guides (the rest freeze; nothing picked "
                               "unfreezes all); Shift toggles, Ctrl deselects, Ctrl+Shift adds; "
                               "Delete removes them";
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom({}, false));
    // In the order camera, brush, select. Comparing all three at once also catches a second mark
    // that was left on.
    const auto marks = [&] {
        return std::vector<bool>{window.menuActions().cameraAction->isChecked(),
                                 window.menuActions().brushAction->isChecked(),
                                 window.menuActions().selectAction->isChecked()};
    };
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false}));

    // Taken before the tool changes, so that the refresh caused by the brush shows as a higher
    // number.
    const uint64_t evaluations = window.refreshReadings().evaluationsShown;
    // The hint is also printed to stderr, and the capture covers only the trigger, so no other
    // output gets into the text.
    testing::internal::CaptureStderr();
    window.menuActions().brushAction->trigger();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Brush);
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));
    EXPECT_NE(printed.find("Velloran: " + brushHint.toStdString() + "\n"), std::string::npos)
        << printed;
    EXPECT_GT(window.refreshReadings().evaluationsShown, evaluations)
        << "the brush refreshes the groom";

    // From elsewhere (the brush rail, a scripted step): the marks follow.
    window.views().viewport->setToolMode(Viewport::ToolMode::Select);
    // The viewport was changed directly and no menu entry was used, so the marks and the hint have
    // to come from the viewport's own change.
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(window.lastMessage(), selectHint);

    // The look mode puts the viewport back to the camera.
    ASSERT_TRUE(window.showMode("look"));
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Camera);
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false}));
}

TEST(MainWindowMenu, TheModeMarkFollowsEveryModeChange) {
    MainWindow window;
    // Joins the names of all checked modes, so two marks at once would not equal any single name.
    const auto checkedMode = [&] {
        QString checked;
        for (const char* name : {"mode_groom", "mode_look", "mode_cards", "mode_export"})
            if (window.menuActions().menu->findChild<QAction*>(name)->isChecked())
                checked += name;
        return checked;
    };
    // The mode's name is accepted with a capital letter here and in lower case elsewhere.
    ASSERT_TRUE(window.showMode("Cards"));
    EXPECT_EQ(window.views().overlay->mode(), OverlayHost::Mode::Cards);
    EXPECT_EQ(checkedMode(), "mode_cards");
    // Without a groom the Export entry is disabled, and QAction::trigger does nothing on a
    // disabled action. It is enabled by hand so that the trigger takes effect.
    window.menuActions().exportAction->setEnabled(true);
    window.menuActions().exportAction->trigger();
    EXPECT_EQ(window.views().overlay->mode(), OverlayHost::Mode::Export);
    EXPECT_EQ(checkedMode(), "mode_export");
    window.menuActions().menu->findChild<QAction*>("mode_look")->trigger();
    EXPECT_EQ(window.views().overlay->mode(), OverlayHost::Mode::Look);
    EXPECT_EQ(checkedMode(), "mode_look");

    // An unknown name is refused with a message that lists the modes, and both the mode and the
    // mark stay where they were.
    EXPECT_FALSE(window.showMode("sculpt"));
    EXPECT_EQ(window.lastMessage(), "No UI mode 'sculpt' (groom, look, cards, export)");
    EXPECT_EQ(window.views().overlay->mode(), OverlayHost::Mode::Look);
    EXPECT_EQ(checkedMode(), "mode_look");

    // The overlay's tabs tell the window through modeChanged.
    window.views().overlay->setMode(OverlayHost::Mode::Groom);
    emit window.views().overlay->modeChanged(OverlayHost::Mode::Groom);
    EXPECT_EQ(checkedMode(), "mode_groom");
}

TEST(MainWindowMenu, ThePanelsEntriesShowTheirSidePanels) {
    MainWindow window;
    QMenu* panels = submenuTitled(window.menuActions().menu, "&Panels");
    ASSERT_NE(panels, nullptr);
    const QList<QAction*> actions = panels->actions();
    // Fatal, because the loop below uses seven positions.
    ASSERT_EQ(actions.size(), 7);
    // In menu order: guides, nodes, maps, correctives, look, display, brush.
    for (int slot = 0; slot < 7; ++slot) {
        SCOPED_TRACE(actions[slot]->text().toStdString());
        // The entry's position in the menu is also the overlay's number for its panel: the first
        // entry has to show panel 0, the seventh panel 6. Reordering one without the other fails
        // here.
        actions[slot]->trigger();
        EXPECT_TRUE(window.views().overlay->panelVisible(slot));
    }
}

TEST(MainWindowMenu, AScriptedRunNamesTheOptionsInsteadOfAskingForFiles) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom({}, false));
    // The window was not made interactive, so neither hook may be called. An entry that needs a
    // file has to name its command line option instead.
    window.fileAsk().pathToOpen = [](const QString&, const QString&) {
        ADD_FAILURE() << "asked for a file";
        return QString();
    };
    window.fileAsk().pathToSave = [](const QString&, const QString&, const QString&) {
        ADD_FAILURE() << "asked for a file";
        return QString();
    };
    window.menuActions().saveImageAction->trigger();
    EXPECT_EQ(window.lastMessage(),
              "Save an image from the command line in a scripted run: --screenshot out.png");
    window.menuActions().menu->findChild<QAction*>("addProp")->trigger();
    EXPECT_EQ(window.lastMessage(),
              "Add a prop from the command line in a scripted run: --prop mesh.obj");
}

TEST(MainWindowMenu, TheTurntableTurnsADegreeATickAndStopsWhereItIs) {
    MainWindow window;
    QAction* turntable = nullptr;
    // Found by its text, because the entry has no object name.
    for (QAction* action : submenuTitled(window.menuActions().menu, "&Tools")->actions())
        if (action->text() == "T&urntable")
            turntable = action;
    ASSERT_NE(turntable, nullptr);
    // Two degrees short of a full turn, so that the four ticks waited for carry the angle past
    // 360.
    window.views().viewport->camera().yaw = 358.0f;
    // Counts the same timeouts that turn the camera, so the expected angle can be worked out from
    // the number of ticks.
    QSignalSpy ticks(window.views().turntableTimer, &QTimer::timeout);
    turntable->trigger();
    EXPECT_TRUE(window.views().turntableTimer->isActive());
    // Four ticks take about 64 ms; the long limit is for a slow machine. More than four do no
    // harm, since the check uses the real count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 4; }, 5000));
    turntable->trigger();
    EXPECT_FALSE(window.views().turntableTimer->isActive());
    // Read after the turntable has stopped, so no tick can come between the count and the angle.
    const int turned = int(ticks.count());
    const float stopped = window.views().viewport->camera().yaw;
    // One degree for each tick, wrapped at 360: after four ticks 358 + 4 = 362, which is 2.
    EXPECT_FLOAT_EQ(stopped, std::fmod(358.0f + float(turned), 360.0f));
    // Three intervals of 16 ms fit into this wait, so a timer that was still running would have
    // ticked.
    QTest::qWait(50);
    EXPECT_EQ(ticks.count(), turned);
    EXPECT_EQ(window.views().viewport->camera().yaw, stopped);
}

// Leaves the stored theme as it found it.
class StoredTheme {
public:
    // The old value is read in the initialiser, before the body removes it.
    StoredTheme() : stored_(QSettings().value(theme::themeSettingsKey)) {
        QSettings().remove(theme::themeSettingsKey);
    }
    // Runs also when a failed ASSERT leaves the test early, so the stored theme is put back then
    // too.
    ~StoredTheme() {
        // An invalid QVariant means that nothing was stored. The key is then removed, because
        // writing an empty value would leave a key that was not there before.
        if (stored_.isValid())
            QSettings().setValue(theme::themeSettingsKey, stored_);
        else
            QSettings().remove(theme::themeSettingsKey);
    }

private:
    QVariant stored_;
};

TEST(MainWindowTheme, AThemeIsStoredForTheNextStartAndTheRunningOneStays) {
    const StoredTheme kept;
    // Fatal, because the steps below tell the running theme from the others and take Playful to be
    // the running one.
    ASSERT_EQ(theme::currentTheme(), "playful");
    MainWindow window;
    const auto checkedTheme = [&] {
        QString checked;
        for (const QAction* action :
             window.menuActions().menu->findChild<QMenu*>("themeMenu")->actions())
            if (action->isChecked())
                checked += action->objectName();
        return checked;
    };
    EXPECT_EQ(checkedTheme(), "theme_playful");
    // Copies taken before any choice, to show afterwards that the running program looks the same.
    const QString styleSheet = qApp->styleSheet();
    const QPalette palette = window.palette();

    // Choosing the theme that is already running stores it but has no need to mention a restart.
    EXPECT_TRUE(window.chooseTheme("playful"));
    EXPECT_EQ(window.lastMessage(), "Theme: Playful");
    EXPECT_EQ(QSettings().value(theme::themeSettingsKey).toString(), "playful");

    // Another theme is stored and gets the mark at once, while the style sheet, the palette and
    // the current theme stay until the next start.
    EXPECT_TRUE(window.chooseTheme("studio"));
    EXPECT_EQ(window.lastMessage(),
              "Theme: Studio from the next start of Velloran (restart to see it)");
    EXPECT_EQ(QSettings().value(theme::themeSettingsKey).toString(), "studio");
    EXPECT_EQ(checkedTheme(), "theme_studio");
    EXPECT_EQ(theme::currentTheme(), "playful");
    EXPECT_EQ(qApp->styleSheet(), styleSheet);
    EXPECT_EQ(window.palette(), palette);

    // Unlike the modes, a theme has to be named exactly: "Studio" is the entry's text and not its
    // name. The refusal changes neither the stored value nor the mark.
    EXPECT_FALSE(window.chooseTheme("Studio"));
    EXPECT_EQ(window.lastMessage(), "No theme named Studio");
    EXPECT_EQ(QSettings().value(theme::themeSettingsKey).toString(), "studio");
    EXPECT_EQ(checkedTheme(), "theme_studio");

    // The menu's own entry goes the same way.
    window.menuActions().menu->findChild<QAction*>("theme_polar")->trigger();
    EXPECT_EQ(QSettings().value(theme::themeSettingsKey).toString(), "polar");
    EXPECT_EQ(checkedTheme(), "theme_polar");
}

TEST(MainWindowMenu, TheUndoHistoryEntriesBoundThisGroomAndLaterOnesAndAreStored) {
    QSettings().remove(undoMemorySettingsKey);
    // All the entries share one object name, so they are told apart by their data, the size in
    // megabytes: 1 GB is 1024. The result is null when no entry has that size.
    const auto entry = [](const MainWindow& window, int megabytes) -> QAction* {
        for (QAction* action : window.menuActions().menu->findChildren<QAction*>("undoMemory"))
            if (action->data().toInt() == megabytes)
                return action;
        return nullptr;
    };
    {
        MainWindow window;
        window.setDocument(windowtest::fixtureGroom());
        EXPECT_EQ(window.document()->undoMemoryLimit(), GroomDocument::defaultUndoMemoryLimit);
        // Three different values, so that each call is a real change and the undo list has
        // something to hold.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(window.document()->setParam("probe", "level", 0.1 * (i + 1), true), "");
        const uint64_t held = window.document()->undoMemory();
        ASSERT_GT(held, 0u);

        QAction* smallest = entry(window, 64);
        ASSERT_NE(smallest, nullptr);
        smallest->trigger();
        // The setting and the entries count in megabytes, the document in bytes: 64 << 20 is
        // 67,108,864.
        EXPECT_EQ(window.document()->undoMemoryLimit(), uint64_t{64} << 20);
        EXPECT_TRUE(smallest->isChecked());
        EXPECT_FALSE(entry(window, 256)->isChecked());
        EXPECT_EQ(QSettings().value(undoMemorySettingsKey).toInt(), 64);
        EXPECT_EQ(window.lastMessage(), "Undo history: up to 64 MB");
        // A smaller limit drops only what no longer fits. These few edits take far less than 64
        // MB, so the amount held does not change.
        EXPECT_EQ(window.document()->undoMemory(), held) << "what fits stays";

        // The choice belongs to the window and not to the document, so the next groom gets it as
        // well.
        window.setDocument(windowtest::fixtureGroom());
        EXPECT_EQ(window.document()->undoMemoryLimit(), uint64_t{64} << 20);
    }
    {
        MainWindow window;
        // The stored size is known as soon as the window is built; loadUiSettings is not called
        // here.
        EXPECT_TRUE(entry(window, 64)->isChecked()) << "a later sitting";
        entry(window, 1024)->trigger();
        EXPECT_EQ(window.lastMessage(), "Undo history: up to 1 GB");
        // The limit was chosen while no groom was open, and it still applies to the groom opened
        // afterwards.
        window.setDocument(windowtest::fixtureGroom());
        EXPECT_EQ(window.document()->undoMemoryLimit(), uint64_t{1024} << 20);
    }
    // A stored value that is no size: the default.
    QSettings().setValue(undoMemorySettingsKey, "lots");
    {
        // Built after the bad value was written, because a window reads the stored size when it is
        // created. The text does not convert to a number.
        MainWindow window;
        window.setDocument(windowtest::fixtureGroom());
        EXPECT_EQ(window.document()->undoMemoryLimit(), GroomDocument::defaultUndoMemoryLimit);
    }
    QSettings().remove(undoMemorySettingsKey);
}

TEST(MainWindowTheme, TheFirstStartShowsTheRailLabelsAndLaterStartsWhatWasStored) {
    const QString key = "ui/railLabels";
    QSettings().remove(key);
    {
        MainWindow window;
        // The labels' state is applied by this call, so every block makes it before looking at
        // them.
        window.loadUiSettings();
        EXPECT_TRUE(window.views().overlay->railLabelsPinned());
        EXPECT_TRUE(window.menuActions().railLabelsAction->isChecked());
        EXPECT_FALSE(QSettings().contains(key)) << "nobody chose: nothing stored";

        // A choice from the menu is stored even though this window was not made interactive. Both
        // directions are tried, which leaves true stored for the next window.
        window.menuActions().railLabelsAction->trigger();
        EXPECT_FALSE(window.views().overlay->railLabelsPinned());
        EXPECT_FALSE(window.menuActions().railLabelsAction->isChecked());
        EXPECT_FALSE(QSettings().value(key).toBool());
        window.menuActions().railLabelsAction->trigger();
        EXPECT_TRUE(window.views().overlay->railLabelsPinned());
        EXPECT_TRUE(window.menuActions().railLabelsAction->isChecked());
        EXPECT_TRUE(QSettings().value(key).toBool());
    }
    {
        MainWindow window;
        window.loadUiSettings();
        EXPECT_TRUE(window.views().overlay->railLabelsPinned());
        EXPECT_TRUE(window.menuActions().railLabelsAction->isChecked());
        // Leaves false stored for the last window, which must then differ from the state of a
        // first start.
        window.menuActions().railLabelsAction->trigger();
    }
    {
        MainWindow window;
        window.loadUiSettings();
        EXPECT_FALSE(window.views().overlay->railLabelsPinned());
        EXPECT_FALSE(window.menuActions().railLabelsAction->isChecked());
        // The screenshot hook's labels: shown, nothing stored.
        ASSERT_TRUE(window.parts().states.showHover("labels"));
        // The labels and their mark change while the stored value stays false, so the next start
        // would still hide them.
        EXPECT_TRUE(window.views().overlay->railLabelsPinned());
        EXPECT_TRUE(window.menuActions().railLabelsAction->isChecked());
        EXPECT_FALSE(QSettings().value(key).toBool());
    }
    QSettings().remove(key);
}

TEST(MainWindowMenu, TheHelpMenuShowsOnlyTheEntriesWhoseAddressIsSet) {
    // A test feed (data: or loopback) is no address to offer a user.
    const ScopedTestFeedUrl feed("data:application/json;base64,e30=");
    const QString chat = "https://chat.velloran.org/invite";
    // Each row gives the window its own addresses, so the result does not depend on those the
    // build names. In the last row only the fourth address is set, which has to bring back the
    // community entry and leave the support entry hidden.
    const struct {
        const char* name;
        HelpAddresses addresses;
        bool community, support;
    } cases[] = {
        {"none", {}, false, false},
        {"all",
         {"https://velloran.org/docs/app", "https://velloran.org/donate",
          "https://code.velloran.org/velloran", chat},
         true,
         true},
        {"only the chat", {"", "", "", chat}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window(HelpSources{c.addresses, {}});
        QMenu* help = submenuTitled(window.menuActions().menu, "&Help");
        ASSERT_NE(help, nullptr);
        // The menu is never opened here, so the signal Qt sends before showing a menu is emitted
        // by hand before the entries are read.
        emit help->aboutToShow();
        for (const QAction* action : help->actions()) {
            const QString text = action->text();
            // Community and support follow the row. The update entry has to stay hidden in each
            // row because of the test feed, and the remaining entries, such as Docs and About, are
            // shown even without an address.
            const bool shown = text == "C&ommunity"          ? c.community
                               : text == "&Support Velloran" ? c.support
                                                             : text != "Check for &Updates...";
            EXPECT_EQ(action->isVisible(), shown) << text.toStdString();
        }
    }
    MainWindow window(HelpSources{{"", "", "", chat}, {}});
    // Takes the https addresses opened while it lives, so the trigger is recorded here and does
    // not start a browser. It has to exist before the entry is triggered.
    const windowtest::UrlCatcher browser("https");
    window.findChild<QAction*>("community")->trigger();
    EXPECT_EQ(browser.opened, QList<QUrl>({QUrl(chat)}));
}

} // namespace
} // namespace velloran::app
