/*
 * Builds the window's whole popup menu in one pass and hands it to the overlay. Entries mostly
 * forward to the window's parts and views through lambdas that run long after the build, so they
 * capture this and copied values. Those that other code must enable, mark or find later are kept
 * in actions_ or given object names. Check marks for undo memory, mode and theme are set from the
 * state at build time, and exclusive action groups keep one choice per set.
 */
#include "app/window/MainWindow.h"

#include "app/graph/NodeGraphView.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/GuidesPanel.h"
#include "app/ui/themeChoice.h"
#include "app/ui/updateFeed.h"
#include "app/viewport/Viewport.h"
#include "app/window/helpAddresses.h"
#include "app/window/undoMemorySetting.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace velloran::app {
namespace {

// The Mode entries in overlay-mode order; each is "mode_" + the word in lower case.
constexpr const char* modeWords[] = {QT_TRANSLATE_NOOP("velloran::app::MainWindow", "Groom"),
                                     QT_TRANSLATE_NOOP("velloran::app::MainWindow", "Look"),
                                     QT_TRANSLATE_NOOP("velloran::app::MainWindow", "Cards"),
                                     QT_TRANSLATE_NOOP("velloran::app::MainWindow", "Export")};

// "Look" gives "mode_look", the name markMode puts together from its own word list and searches
// for. The word goes in untranslated, so the name is the same in every language.
QString modeActionName(const char* word) {
    return QStringLiteral("mode_") + QString::fromLatin1(word).toLower();
}

} // namespace

// views_.overlay must exist before this runs: it is the menu's parent, the source of modeChanged
// and the receiver of setMenu. The viewport, graph view and guides panel are reached only inside
// handlers, so they are needed by the time an entry is used.
void MainWindow::buildMenu() {
    // Keys bound to the window, so they act anywhere in it while the popup is closed.
    const auto keyed = [this](QMenu* into, const QString& text, const QKeySequence& keys,
                              std::function<void()> command) {
        QAction* action = into->addAction(text, this, std::move(command));
        // An entry given {} for its keys, such as Save Image, stays a plain menu entry and is not
        // added to the window.
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
        }
        return action;
    };

    // The overlay owns the menu as its parent. The submenus and their actions hang below it, which
    // lets markMode find a mode entry with a search from this menu.
    actions_.menu = new QMenu(views_.overlay);
    actions_.menu->setObjectName("mainMenu");

    QMenu* file = actions_.menu->addMenu(tr("&File"));
    keyed(file, tr("&Open Groom..."), QKeySequence::Open, [this] {
        parts_.files.chooseOpen();
    })->setObjectName("openGroom");
    keyed(file, tr("&New Groom on Mesh..."), QKeySequence::New, [this] {
        parts_.files.chooseMesh();
    })->setObjectName("newGroom");
    file->addSeparator();
    actions_.saveAction =
        keyed(file, tr("&Save"), QKeySequence::Save, [this] { parts_.files.save(); });
    actions_.saveAsAction = keyed(file, tr("Save &As..."), QKeySequence("Ctrl+Shift+S"),
                                  [this] { parts_.files.saveAs(); });
    actions_.saveAsAction->setObjectName("saveAs");
    actions_.reloadAction = keyed(file, tr("&Reload from File"), QKeySequence("Ctrl+R"),
                                  [this] { parts_.files.askReload(); });
    actions_.reloadAction->setObjectName("reload");
    // Only switches to Export mode, as Ctrl+4 does; choosing this entry writes no file by itself.
    actions_.exportAction = keyed(file, tr("&Export"), QKeySequence("Ctrl+E"),
                                  [this] { showMode(QStringLiteral("export")); });
    actions_.saveImageAction =
        keyed(file, tr("Save &Image..."), {}, [this] { parts_.imageSave.ask(); });
    actions_.saveImageAction->setObjectName("saveImage");
    file->addSeparator();
    keyed(file, tr("Add &Prop Mesh..."), {}, [this] {
        parts_.props.askProp();
    })->setObjectName("addProp");
    keyed(file, tr("Add E&ye..."), {}, [this] { parts_.props.askEye(); })->setObjectName("addEye");
    file->addSeparator();
    QAction* quit = keyed(file, tr("&Quit"), QKeySequence("Ctrl+Q"), [this] {
        // The quit sits in the callback, so it happens only if confirmLeaving goes ahead.
        // closeConfirmed_ is raised before quit() because Qt 6 closes the windows as part of
        // quitting, and by then the question has been answered.
        parts_.files.confirmLeaving(tr("quitting"), [this] {
            closeConfirmed_ = true;
            QCoreApplication::quit();
        });
    });
    quit->setObjectName("quit");
    // From the tool windows too: windows of their own, where the window's keys do not reach.
    quit->setShortcutContext(Qt::ApplicationShortcut);

    QMenu* edit = actions_.menu->addMenu(tr("&Edit"));
    actions_.undoAction = keyed(edit, tr("&Undo"), QKeySequence::Undo, [this] { undo(); });
    // Ctrl+Y itself, not the standard Redo: where that is Ctrl+Shift+Z (X11, macOS) it would
    // clash with the second Redo key below, and Qt fires neither of two equal shortcuts.
    actions_.redoAction = keyed(edit, tr("&Redo"), QKeySequence("Ctrl+Y"), [this] { redo(); });
    // Appears in no menu, so the window itself has to hold the action for its key to work.
    auto* redoAgain = new QAction(this);
    redoAgain->setObjectName("redoAgain");
    redoAgain->setShortcut(QKeySequence("Ctrl+Shift+Z"));
    connect(redoAgain, &QAction::triggered, this, [this] { redo(); });
    addAction(redoAgain);
    edit->addSeparator();
    QMenu* undoMemory = edit->addMenu(tr("Undo &History"));
    undoMemory->setObjectName("undoMemoryMenu");
    undoMemory->setToolTipsVisible(true);
    auto* undoMemoryGroup = new QActionGroup(this);
    // Read once for all the entries; the check marks below compare against this one value.
    const uint64_t storedLimit = storedUndoMemoryLimit();
    for (const int megabytes : undoMemoryChoices) {
        QAction* action = undoMemory->addAction(tr("Up to %1").arg(undoMemoryText(megabytes)), this,
                                                [this, megabytes] { setUndoMemory(megabytes); });
        action->setObjectName("undoMemory");
        action->setData(megabytes);
        action->setToolTip(tr("The memory the undo steps may take; the oldest go first"));
        action->setCheckable(true);
        // Choices are in megabytes and the stored limit in bytes: 256 becomes 256 << 20 =
        // 268435456. The cast comes before the shift because a 32-bit int would overflow from 2048
        // megabytes on. A stored limit that matches no choice leaves all entries unmarked.
        action->setChecked(storedLimit == uint64_t(megabytes) << 20);
        undoMemoryGroup->addAction(action);
    }

    QMenu* view = actions_.menu->addMenu(tr("&View"));
    keyed(view, tr("&Frame All"), QKeySequence(Qt::Key_F), [this] {
        // F serves two views. It frames the graph's selection only while the graph is visible and
        // has the keyboard focus, on itself or on a child; in other cases it runs frameAll.
        // isAncestorOf is false for the widget itself, hence the separate comparison.
        QWidget* focus = focusWidget();
        if (graphVisible() && focus &&
            (focus == views_.graphView || views_.graphView->isAncestorOf(focus)))
            views_.graphView->frameSelected();
        else
            frameAll();
    });
    // Tab opens the graph when it is hidden. When it is already open, Tab offers the add-node list
    // instead of closing it.
    actions_.graphAction = keyed(view, tr("&Graph Editor"), QKeySequence(Qt::Key_Tab), [this] {
        if (graphVisible())
            views_.graphView->showAddNodeAtCursor();
        else
            setGraphVisible(true);
        // Qt flips a checkable action before its handler runs, so Tab on an open graph would leave
        // the entry unmarked. The mark is put back to what is really shown.
        actions_.graphAction->setChecked(graphVisible());
    });
    actions_.graphAction->setCheckable(true);
    actions_.presetsMenu = view->addMenu(tr("Graph &Presets"));
    actions_.presetsMenu->setToolTipsVisible(true);
    // Filled each time it is about to open, so the list is as fresh as the moment the user asks
    // for it.
    connect(actions_.presetsMenu, &QMenu::aboutToShow, this, [this] { parts_.presets.fillMenu(); });

    QMenu* modes = view->addMenu(tr("&Mode"));
    auto* modeGroup = new QActionGroup(this);
    // Index, key and mode run together: index 2 is Cards, on Ctrl+3, named mode_cards. The bound
    // is the length of modeWords and has to grow with it.
    for (int index = 0; index < 4; ++index) {
        const char* word = modeWords[index];
        QAction* action =
            keyed(modes, tr(word), QKeySequence(QStringLiteral("Ctrl+%1").arg(index + 1)),
                  [this, word] { showMode(QString::fromLatin1(word)); });
        action->setObjectName(modeActionName(word));
        action->setCheckable(true);
        action->setChecked(index == 0);
        modeGroup->addAction(action);
    }
    // Covers mode changes made in the overlay itself. showMode calls markMode on its own, since
    // setting the mode from code sends no signal.
    connect(views_.overlay, &OverlayHost::modeChanged, this,
            [this](OverlayHost::Mode mode) { markMode(int(mode)); });

    QMenu* panels = view->addMenu(tr("&Panels"));
    // The text is only marked for translation here and goes through tr() in the loop below. The
    // name is a fixed key and must stay untranslated.
    const struct {
        const char* text;
        const char* name;
    } sidePanels[] = {
        {QT_TR_NOOP("&Guide Groups"), "guides"}, {QT_TR_NOOP("&Node List"), "nodes"},
        {QT_TR_NOOP("&Maps"), "maps"},           {QT_TR_NOOP("&Correctives"), "correctives"},
        {QT_TR_NOOP("&Look Settings"), "look"},  {QT_TR_NOOP("&Display"), "display"},
        {QT_TR_NOOP("&Brush"), "brush"}};
    for (const auto& panel : sidePanels) {
        // Copies the pointer to a string literal, which lives as long as the program. A reference
        // to panel would dangle once this method returns and its array is gone.
        const char* name = panel.name;
        panels->addAction(tr(panel.text), this,
                          [this, name] { parts_.states.showSidePanel(QString::fromLatin1(name)); });
    }

    // Qt passes the new check state to a handler that takes a bool, so on is what the user has
    // just chosen.
    actions_.railLabelsAction =
        view->addAction(tr("Rail &Labels"), this, [this](bool on) { setRailLabels(on, true); });
    actions_.railLabelsAction->setCheckable(true);
    actions_.railLabelsAction->setObjectName("railLabels");
    actions_.railLabelsAction->setToolTip(
        tr("The tools' and panels' names beside the rails' icons"));

    QMenu* themes = view->addMenu(tr("&Theme"));
    themes->setObjectName("themeMenu");
    auto* themeGroup = new QActionGroup(this);
    const QString saved = theme::savedTheme();
    for (const QString& name : theme::themeNames()) {
        QAction* action =
            themes->addAction(theme::themeLabel(name), this, [this, name] { chooseTheme(name); });
        action->setObjectName(QStringLiteral("theme_") + name);
        action->setCheckable(true);
        // If the saved name is not among the offered themes, no entry starts out marked.
        action->setChecked(name == saved);
        themeGroup->addAction(action);
    }

    QMenu* tools = actions_.menu->addMenu(tr("&Tools"));
    auto* toolGroup = new QActionGroup(this);
    toolGroup->setExclusive(true);
    // Capturing by reference works because tool is called only while buildMenu runs. The handler
    // inside it runs later and therefore copies mode.
    const auto tool = [&](const QString& text, Viewport::ToolMode mode) {
        QAction* action =
            tools->addAction(text, this, [this, mode] { views_.viewport->setToolMode(mode); });
        action->setCheckable(true);
        toolGroup->addAction(action);
        return action;
    };
    actions_.cameraAction = tool(tr("&Camera"), Viewport::ToolMode::Camera);
    actions_.brushAction = tool(tr("&Brush"), Viewport::ToolMode::Brush);
    actions_.selectAction = tool(tr("&Select Guides"), Viewport::ToolMode::Select);
    actions_.cameraAction->setChecked(true);
    tools->addSeparator();
    actions_.deleteGuidesAction = tools->addAction(
        tr("&Delete Selected Guides"), this, [this] { views_.guidesPanel->deleteSelected(); });
    actions_.deleteGuidesAction->setObjectName("deleteGuides");
    keyed(tools, tr("S&ymmetry On/Off"), QKeySequence("Alt+Shift+X"), [this] {
        parts_.viewSettings.toggleSymmetry();
    })->setObjectName("symmetry");
    tools->addSeparator();
    actions_.transferAction =
        tools->addAction(tr("&Transfer Groom to Scalp..."), this, [this] { openTransferWindow(); });
    actions_.transferAction->setObjectName("transfer");
    actions_.referenceAction = tools->addAction(tr("&Guides from Photos (Experimental)..."), this,
                                                [this] { openReferenceWindow(); });
    actions_.referenceAction->setObjectName("guidesFromReference");
    tools
        ->addAction(tr("T&urntable"), this,
                    [this](bool on) { parts_.viewSettings.setTurntable(on); })
        ->setCheckable(true);

    // Created here but not started. Ticks of 16 ms ask for about 62 camera steps a second, and
    // each step has the same size, so late or lost ticks slow the turning instead of making it
    // jump.
    views_.turntableTimer = new QTimer(this);
    views_.turntableTimer->setObjectName("turntableTimer");
    views_.turntableTimer->setInterval(16);
    connect(views_.turntableTimer, &QTimer::timeout, this,
            [this] { parts_.viewSettings.adjustCamera(1.0f, 0.0f, 0.0f); });

    QMenu* help = actions_.menu->addMenu(tr("&Help"));
    help->addAction(tr("&Docs"), this, [this] { parts_.help.openDocs(); });
    help->addAction(tr("&Keyboard Shortcuts"), this,
                    [this] { parts_.help.showHelp(QStringLiteral("shortcuts")); });
    QAction* updates = help->addAction(tr("Check for &Updates..."), this,
                                       [this] { parts_.help.checkForUpdates(); });
    updates->setObjectName("checkForUpdates");
    QAction* community = help->addAction(tr("C&ommunity"), this, [this] {
        QDesktopServices::openUrl(QUrl(help_.addresses.community, QUrl::TolerantMode));
    });
    community->setObjectName("community");
    QAction* support =
        help->addAction(tr("&Support Velloran"), this, [this] { parts_.help.openSupport(); });
    support->setObjectName("supportVelloran");
    help->addAction(tr("&About Velloran"), this,
                    [this] { parts_.help.showHelp(QStringLiteral("about")); });
    // No entry sends a user to an address this build does not name.
    const auto showOffered = [this, updates, community, support] {
        updates->setVisible(isRealAddress(updateFeedUrl()));
        community->setVisible(!help_.addresses.community.isEmpty());
        support->setVisible(!help_.addresses.donate.isEmpty());
    };
    // Run once now and again before each opening of Help, so an address that is filled in or
    // cleared later still counts. The lambda holds the action pointers by value because the
    // connection outlives this method.
    showOffered();
    connect(help, &QMenu::aboutToShow, this, showOffered);

    // Expected beside the executable, wherever the program was started from.
    noticesFile_ =
        QCoreApplication::applicationDirPath() + QStringLiteral("/THIRD_PARTY_NOTICES.txt");

    // The overlay gets the menu only once it is complete.
    views_.overlay->setMenu(actions_.menu);
    refreshUndoRedo();
}

} // namespace velloran::app
