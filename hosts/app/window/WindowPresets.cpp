/*
 * Runs the preset commands and builds the presets menu that offers them. Menu entries and direct
 * callers end in the same methods, which check for an open groom, resolve the preset to a file,
 * change the document and report the outcome. The document functions answer with a failure text,
 * where empty means success. After a successful graph change the node graph view is brought up to
 * date through one shared step. The menu is refilled before each popup, because its entries depend
 * on the preset folders and on whether a groom is open.
 */
#include "app/window/WindowPresets.h"

#include "app/window/GroomFiles.h"
#include "app/window/LongCommandHost.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowActions.h"
#include "app/window/WindowRefreshes.h"
#include "app/window/WindowViews.h"

#include "app/document/GroomDocument.h"
#include "app/document/Presets.h"
#include "app/graph/GraphViewState.h"
#include "app/graph/NodeGraphView.h"
#include "app/overlay/OverlayHost.h"
#include "presets/presetCategories.h"
#include "presets/presetFolders.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>

#include <algorithm>
#include <exception>
#include <map>
#include <utility>

namespace velloran::app {
namespace {

// The preset file a command names: an existing regular file, else the first preset folder's
// "<name>.json"; empty when there is none.
QString resolvePresetPath(const QString& preset) {
    // An existing file is taken before any preset of that name: "curly" means a file "curly" in
    // the working directory if there is one, else "curly.json" from the preset folders. Menu
    // entries pass full paths and so normally stop here.
    if (QFileInfo(preset).isFile())
        return preset;
    return QString::fromStdString(presetFilePath(preset.toStdString(), presetSearchFolders()));
}

// A title or category as a menu shows it: '&' kept as written, not taken as a mnemonic.
QString menuTitle(const std::string& text) {
    // "Cut & Curl" becomes "Cut && Curl", which the menu draws as "Cut & Curl".
    return QString::fromStdString(text).replace(u'&', QStringLiteral("&&"));
}

// Disabled lines saying the menu has no preset and where presets are looked for: a menu of
// commands alone, all off without a groom, reads as an empty menu.
void addNoPresetsLines(QMenu& menu, QString listingFailure) {
    const auto line = [&menu](const QString& text) { menu.addAction(text)->setEnabled(false); };
    const std::vector<std::string> folders = presetSearchFolders();
    // A listing failure is told first, since it says more than the folder list; the folders are
    // named only when they could be read and gave nothing.
    if (!listingFailure.isEmpty()) {
        line(MainWindow::tr("No presets: cannot list the preset folders (%1)")
                 .arg(listingFailure.replace(u'&', QStringLiteral("&&"))));
    } else if (folders.empty()) {
        line(MainWindow::tr("No presets found: no preset folder (set VELLORAN_PRESET_PATH or "
                            "VELLORAN_USER_PRESETS)"));
    } else {
        line(MainWindow::tr("No presets found. Looked for .json files in:"));
        for (const std::string& folder : folders)
            line(QStringLiteral("    ") + menuTitle(folder));
    }
}

} // namespace

// isHidden() is about the view itself: in a window that is not on screen yet, a view that was not
// hidden still counts as shown, where isVisible() would say no.
bool WindowPresets::graphShown() const { return !views_.graphView->isHidden(); }

// Brings the window in step after a preset or paste changed the graph. graphChanged() is called
// even with the view hidden; the rest is only for a shown view.
void WindowPresets::showGraphEdit(const std::optional<std::string>& select) {
    refreshes_.graphChanged();
    if (!graphShown())
        return;
    NodeGraphView* const view = views_.graphView;
    // The reload comes first so that a node the edit has just made can be selected, and framing
    // comes last so that it covers the new layout.
    view->reload();
    if (select)
        view->selectNode(*select);
    view->frameAll();
}

// An empty result means the reason has already been reported, so callers just return false.
// noGroom is the caller's whole sentence, as each command words it differently.
QString WindowPresets::presetFileFor(const QString& preset, const QString& noGroom) {
    if (!host_.document()) {
        host_.report(noGroom, true);
        return {};
    }
    const QString path = resolvePresetPath(preset);
    if (path.isEmpty())
        host_.report(MainWindow::tr("No preset named %1").arg(preset), true);
    return path;
}

bool WindowPresets::applyPreset(const QString& preset) {
    const QString path = presetFileFor(
        preset, MainWindow::tr("No groom open to apply the preset %1 to").arg(preset));
    if (path.isEmpty())
        return false;
    PresetApplied applied;
    // `applied` is read only after success, for the note below.
    const std::string failure = applyPresetFile(*host_.document(), path.toStdString(), &applied);
    if (!failure.empty()) {
        host_.report(MainWindow::tr("Cannot apply the preset %1: %2")
                         .arg(preset, QString::fromStdString(failure)),
                     true);
        return false;
    }
    showGraphEdit();
    host_.note(
        MainWindow::tr("Applied the preset %1").arg(QString::fromStdString(presetReport(applied))));
    return true;
}

bool WindowPresets::insertPreset(const QString& preset) {
    const QString path = presetFileFor(
        preset, MainWindow::tr("No groom open to insert the preset %1 into").arg(preset));
    if (path.isEmpty())
        return false;
    // The selection counts only while the graph is shown; with the view hidden, a node selected
    // earlier is not used and the place is left to insertPresetFile.
    const std::string after = graphShown() ? views_.graphView->state().currentNode : std::string();
    PresetApplied inserted;
    const std::string failure =
        insertPresetFile(*host_.document(), path.toStdString(), after, &inserted);
    if (!failure.empty()) {
        host_.report(MainWindow::tr("Cannot insert the preset %1: %2")
                         .arg(preset, QString::fromStdString(failure)),
                     true);
        return false;
    }
    // Selects the new Compound, so a second insert with the graph shown goes after the first one.
    showGraphEdit(inserted.compoundName);
    // The message names the node reported back by the insert, not the one asked for; empty reads
    // as "the last node".
    const QString afterText = inserted.afterNode.empty()
                                  ? MainWindow::tr("the last node")
                                  : QString::fromStdString(inserted.afterNode);
    host_.report(MainWindow::tr("Inserted %1 as %2 after %3 (Ctrl+Z undoes it)")
                     .arg(QString::fromStdString(presetReport(inserted)),
                          QString::fromStdString(inserted.compoundName), afterText),
                 false);
    return true;
}

bool WindowPresets::savePreset(const QString& name, bool replace) {
    if (!host_.document()) {
        host_.report(MainWindow::tr("No groom open to save as a preset"), true);
        return false;
    }
    std::string written;
    // The app:: is needed: inside this method the plain name finds the member savePreset and hides
    // the free function.
    const std::string failure =
        app::savePreset(*host_.document(), name.toStdString(), replace, &written);
    if (!failure.empty()) {
        host_.report(MainWindow::tr("Cannot save the preset %1: %2")
                         .arg(name, QString::fromStdString(failure)),
                     true);
        return false;
    }
    host_.note(
        MainWindow::tr("Saved the preset %1 to %2").arg(name, QString::fromStdString(written)));
    return true;
}

// Makes a new groom on a mesh and then applies the preset to it. With an empty meshPath the user
// is asked for the mesh.
bool WindowPresets::startFromPreset(const QString& preset, const QString& meshPath) {
    QString mesh = meshPath;
    if (mesh.isEmpty()) {
        // A run with nobody to answer must not open a file dialog and wait, so it fails with a
        // message instead.
        if (!host_.interactive()) {
            host_.report(
                MainWindow::tr(
                    "A preset needs a groom: make one on a mesh first (New Groom on Mesh), then "
                    "apply %1")
                    .arg(preset),
                true);
            return false;
        }
        mesh = host_.fileAsk().pathToOpen(MainWindow::tr("A Mesh for the Preset"),
                                          MainWindow::tr("Meshes (*.obj *.abc)"));
        // A cancelled dialog is no error: it returns false without a report.
        if (mesh.isEmpty())
            return false;
    }
    // The preset name is captured by value because in background work this runs after
    // startFromPreset has returned and its argument may be gone.
    const auto apply = [this, preset] {
        views_.overlay->showStartHint(false);
        // The camera frames the preset's groom when its result lands, as an open frames the
        // groom it shows: the bare mesh's first result was framed before the preset grew it.
        const bool framed = shown_.framedOnce;
        // Cleared before applying, so that a result landing at once already finds it false, and
        // put back if the preset fails, so that a failure does not move the camera.
        shown_.framedOnce = false;
        if (applyPreset(preset))
            return true;
        shown_.framedOnce = framed;
        return false;
    };
    // In the background the preset follows the new groom once it is shown.
    if (host_.backgroundWork())
        return files_.newGroom(mesh, [apply] { apply(); });
    // Without background work the groom exists when newGroom returns, so the result covers both
    // steps and a failed newGroom skips the preset. On the background path above, the result is
    // newGroom's alone and a later preset failure shows only as a report.
    return files_.newGroom(mesh) && apply();
}

void WindowPresets::fillMenu() {
    // clear() leaves the submenus addMenu made as children: drop the last filling's whole.
    const QList<QMenu*> previous =
        actions_.presetsMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    // The old submenus are collected before the new ones are added, otherwise the new ones would
    // be dropped too.
    actions_.presetsMenu->clear();
    for (QMenu* submenu : previous) {
        // Detaching takes the submenu out of the next filling's search even if the event loop has
        // not deleted it by then.
        submenu->setParent(nullptr);
        submenu->deleteLater();
    }

    std::vector<PresetEntry> catalog;
    QString listingFailure;
    // A listing that throws leaves the catalog empty, so the menu is still built, with the reason
    // as a disabled line and the other commands below it.
    try {
        catalog = loadPresetCatalog();
    } catch (const std::exception& error) {
        listingFailure = QString::fromUtf8(error.what());
    }
    if (catalog.empty())
        addNoPresetsLines(*actions_.presetsMenu, listingFailure);
    // The map holds pointers into `catalog`, which must not grow or be reordered from here on.
    // Both live only for this filling.
    std::map<std::string, std::vector<const PresetEntry*>> byCategory;
    for (const PresetEntry& entry : catalog)
        byCategory[entry.category].push_back(&entry);

    // The fixed categories that have presets, then the others in byte order.
    const std::vector<std::string>& fixed = presetCategories();
    // With fixed categories Long, Short and presets in Short, Zed and Alpha, the order is Short,
    // Alpha, Zed: Long has no preset and gets no submenu.
    std::vector<std::string> order;
    for (const std::string& category : fixed)
        if (byCategory.count(category) != 0)
            order.push_back(category);
    // Presets without a category are left out here and go straight into the menu further down.
    for (const auto& group : byCategory)
        if (!group.first.empty() &&
            std::find(fixed.begin(), fixed.end(), group.first) == fixed.end())
            order.push_back(group.first);

    // Read once for the whole filling: a menu kept after a groom is opened or closed shows the old
    // state until it is filled again. The commands check the document themselves when they run.
    const bool groomOpen = host_.document() != nullptr;
    const auto addPreset = [this, groomOpen](QMenu* parent, const PresetEntry& entry) {
        QMenu* submenu = parent->addMenu(menuTitle(entry.title));
        submenu->setToolTipsVisible(true);
        // The title is what the menu shows; the tooltip falls back to the preset's name when it
        // has no description.
        submenu->menuAction()->setToolTip(
            QString::fromStdString(entry.description.empty() ? entry.name : entry.description));
        submenu->menuAction()->setData(QString::fromStdString(entry.name));
        // The handlers below keep their own copy of the path, since the entry goes with the
        // catalog when fillMenu returns.
        const QString path = QString::fromStdString(entry.path);
        // Without a groom Apply is left out, whereas Insert stays visible but disabled.
        if (groomOpen) {
            QAction* apply = submenu->addAction(MainWindow::tr("Apply"));
            apply->setToolTip(
                MainWindow::tr("Replace this groom's graph with the preset, sizes fitted to this "
                               "scalp, the maps it reads made: one undo step"));
            // The owner is the connection's context: once it is destroyed, the handler is no
            // longer called.
            QObject::connect(apply, &QAction::triggered, host_.owner(),
                             [this, path] { applyPreset(path); });
        }
        QAction* start = submenu->addAction(MainWindow::tr("Apply on a Mesh..."));
        start->setToolTip(
            MainWindow::tr("Pick a mesh (.obj or .abc): a new groom is made on it with this look"));
        // The start is passed on as a continuation, to run if confirmDiscard lets it. The empty
        // mesh path makes startFromPreset ask for one.
        QObject::connect(start, &QAction::triggered, host_.owner(), [this, path] {
            files_.confirmDiscard(MainWindow::tr("starting a new groom"),
                                  [this, path] { startFromPreset(path, QString()); });
        });
        QAction* insert = submenu->addAction(MainWindow::tr("Insert after selected node"));
        insert->setToolTip(MainWindow::tr(
            "Keep this graph and add the preset's look to it as one Compound after the selected "
            "node (before the Output when none is selected), fitted to this scalp: one undo "
            "step"));
        insert->setEnabled(groomOpen);
        QObject::connect(insert, &QAction::triggered, host_.owner(),
                         [this, path] { insertPreset(path); });
    };

    for (const std::string& category : order) {
        QMenu* categoryMenu = actions_.presetsMenu->addMenu(menuTitle(category));
        categoryMenu->setToolTipsVisible(true);
        for (const PresetEntry* entry : byCategory[category])
            addPreset(categoryMenu, *entry);
    }
    if (const auto uncategorised = byCategory.find(std::string());
        uncategorised != byCategory.end()) {
        // The separator divides these entries from the category submenus, so it is left out when
        // there are none.
        if (!order.empty())
            actions_.presetsMenu->addSeparator();
        for (const PresetEntry* entry : uncategorised->second)
            addPreset(actions_.presetsMenu, *entry);
    }

    actions_.presetsMenu->addSeparator();
    QAction* save = actions_.presetsMenu->addAction(MainWindow::tr("Save as Preset..."));
    save->setToolTip(
        MainWindow::tr("This groom's graph, its layout and its scalp's size as a preset in your "
                       "preset folder (%1)")
            .arg(QString::fromStdString(userPresetFolder())));
    // The name prompt belongs to the graph view, so the graph is opened first; if it is still
    // hidden after that, the command ends without asking.
    QObject::connect(save, &QAction::triggered, host_.owner(), [this] {
        if (!graphShown())
            refreshes_.setGraphVisible(true);
        if (!graphShown())
            return;
        // The menu passes false for replace; only a direct caller of savePreset can ask for
        // replacement.
        views_.graphView->promptText(MainWindow::tr("Save this graph as a preset"),
                                     MainWindow::tr("Preset name"),
                                     [this](const QString& name) { savePreset(name, false); });
    });
    actions_.presetsMenu->addSeparator();
    QAction* copy = actions_.presetsMenu->addAction(MainWindow::tr("Copy Graph"));
    copy->setObjectName("copyGraph");
    copy->setToolTip(
        MainWindow::tr("Put this groom's whole graph on the clipboard as text, to share in a chat "
                       "or forum or save as a .json preset"));
    QObject::connect(copy, &QAction::triggered, host_.owner(), [this] { copyGraph(); });
    QAction* paste = actions_.presetsMenu->addAction(MainWindow::tr("Paste Graph"));
    paste->setObjectName("pasteGraph");
    paste->setToolTip(
        MainWindow::tr("Replace this groom's graph with one copied as text (Copy Graph, or a "
                       "preset's JSON), sizes fitted to this scalp: one undo step"));
    QObject::connect(paste, &QAction::triggered, host_.owner(), [this] { pasteGraph(); });
    // These three work on the open groom's graph, so they are off without one; "Apply on a
    // Mesh..." stays usable, as it makes its own groom.
    for (QAction* action : {save, copy, paste})
        action->setEnabled(groomOpen);
}

void WindowPresets::popupMenu() {
    // Filling comes first because menuCorner() measures the menu, and its height depends on the
    // entries.
    fillMenu();
    actions_.presetsMenu->popup(views_.overlay->mapToGlobal(menuCorner()));
}

// The top-left corner, in overlay coordinates, that puts the menu above the presets button with a
// gap of 6. A button at left 20, top 700 and a menu 300 high give (20, 394). The height is the
// current filling's, so the menu must be filled before this is called.
QPoint WindowPresets::menuCorner() const {
    const QRect button = views_.overlay->presetsButtonRect();
    const int height = actions_.presetsMenu->sizeHint().height();
    return {button.left(), button.top() - height - 6};
}

void WindowPresets::copyGraph() {
    if (!host_.document()) {
        host_.report(MainWindow::tr("No groom open to copy the graph of"), true);
        return;
    }
    // Clipboard mode is the ordinary copy and paste clipboard, not the mouse selection some
    // platforms keep beside it; pasteGraph reads the same one.
    QGuiApplication::clipboard()->setText(QString::fromStdString(copyGraphText(*host_.document())),
                                          QClipboard::Clipboard);
    // The node count goes in through tr's number argument, which fills %n and lets a translation
    // choose its plural form.
    host_.report(
        MainWindow::tr(
            "Copied the graph as text (%n nodes): paste it with Presets > Paste Graph on any "
            "groom, or save it as a .json preset",
            nullptr, int(host_.document()->nodes().size())),
        false);
}

void WindowPresets::pasteGraph() {
    if (!host_.document()) {
        host_.report(MainWindow::tr("No groom open to paste a graph onto"), true);
        return;
    }
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    PresetApplied pasted;
    // The clipboard text is passed on unchecked, even when empty, and a refusal comes back as a
    // complete sentence that is reported as it is. The app:: picks the free function over this
    // method.
    const std::string failure = app::pasteGraph(*host_.document(), text.toStdString(), &pasted);
    if (!failure.empty()) {
        host_.report(QString::fromStdString(failure), true);
        return;
    }
    showGraphEdit();
    host_.note(MainWindow::tr("Pasted %1 (Ctrl+Z undoes it)")
                   .arg(QString::fromStdString(presetReport(pasted))));
}

} // namespace velloran::app
