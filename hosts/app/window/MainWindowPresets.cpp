/*
 * Applies, inserts and saves graph presets, and builds the Presets menu that offers them. Applying
 * and inserting take a preset by name or by file path, resolve it to a file, let the
 * document-level functions make the change and refresh the window after success. startFromPreset
 * first makes a groom on a mesh, then applies the preset to it. fillPresetsMenu rebuilds the whole
 * menu from the catalog and whether a groom is open at that moment, so it has to run again for its
 * enabled states to follow a change.
 */
#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/document/Presets.h"
#include "app/graph/GraphViewState.h"
#include "app/graph/NodeGraphView.h"
#include "app/overlay/OverlayHost.h"
#include "presets/presetCategories.h"
#include "presets/presetFolders.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>
#include <exception>
#include <map>

namespace velloran::app {
namespace {

// The preset file a command names: an existing regular file, else the first preset folder's
// "<name>.json"; empty when there is none.
QString resolvePresetPath(const QString& preset) {
    // An existing file wins over a preset of the same name. A directory is not a file, so its name
    // still goes to the folder search.
    if (QFileInfo(preset).isFile())
        return preset;
    return QString::fromStdString(presetFilePath(preset.toStdString(), presetSearchFolders()));
}

// A title or category as a menu shows it: '&' kept as written, not taken as a mnemonic.
QString menuTitle(const std::string& text) {
    // 'Cut & Curl' becomes 'Cut && Curl', which Qt draws with a single '&'.
    return QString::fromStdString(text).replace(u'&', QStringLiteral("&&"));
}

// Disabled lines saying the menu has no preset and where presets are looked for: a menu of
// commands alone, all off without a groom, reads as an empty menu.
void addNoPresetsLines(QMenu& menu, QString listingFailure) {
    const auto line = [&menu](const QString& text) { menu.addAction(text)->setEnabled(false); };
    const std::vector<std::string> folders = presetSearchFolders();
    // Three cases: the listing failed, there is no folder to look in, or folders were searched and
    // held none. The last one lists the folders, one per line.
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

bool MainWindow::applyPreset(const QString& preset) {
    if (!document()) {
        report(tr("No groom open to apply the preset %1 to").arg(preset), true);
        return false;
    }
    const QString path = resolvePresetPath(preset);
    if (path.isEmpty()) {
        report(tr("No preset named %1").arg(preset), true);
        return false;
    }
    PresetApplied applied;
    // An empty string means success; otherwise it holds the reason and the refreshes below are
    // skipped.
    const std::string failure = applyPresetFile(*document(), path.toStdString(), &applied);
    if (!failure.empty()) {
        report(tr("Cannot apply the preset %1: %2").arg(preset, QString::fromStdString(failure)),
               true);
        return false;
    }
    graphChanged();
    // The view is reloaded before framing, so that frameAll works on the new nodes. A hidden view
    // is left alone.
    if (graphVisible()) {
        views_.graphView->reload();
        views_.graphView->frameAll();
    }
    note(tr("Applied the preset %1").arg(QString::fromStdString(presetReport(applied))));
    return true;
}

bool MainWindow::insertPreset(const QString& preset) {
    if (!document()) {
        report(tr("No groom open to insert the preset %1 into").arg(preset), true);
        return false;
    }
    const QString path = resolvePresetPath(preset);
    if (path.isEmpty()) {
        report(tr("No preset named %1").arg(preset), true);
        return false;
    }
    // The compound goes after the editor's current node. With the graph hidden there is no
    // selection the user can see, so an empty name is passed and insertPresetFile picks the place.
    const std::string after =
        graphVisible() ? views_.graphView->state().currentNode : std::string();
    PresetApplied inserted;
    const std::string failure = insertPresetFile(*document(), path.toStdString(), after, &inserted);
    if (!failure.empty()) {
        report(tr("Cannot insert the preset %1: %2").arg(preset, QString::fromStdString(failure)),
               true);
        return false;
    }
    graphChanged();
    if (graphVisible()) {
        views_.graphView->reload();
        // reload has to bring the new compound into the view before it can be selected by name.
        views_.graphView->selectNode(inserted.compoundName);
        views_.graphView->frameAll();
    }
    const QString afterText = inserted.afterNode.empty()
                                  ? tr("the last node")
                                  : QString::fromStdString(inserted.afterNode);
    report(tr("Inserted %1 as %2 after %3 (Ctrl+Z undoes it)")
               .arg(QString::fromStdString(presetReport(inserted)),
                    QString::fromStdString(inserted.compoundName), afterText),
           false);
    return true;
}

bool MainWindow::savePreset(const QString& name, bool replace) {
    if (!document()) {
        report(tr("No groom open to save as a preset"), true);
        return false;
    }
    std::string written;
    // The app:: prefix is needed: inside this member function a bare savePreset would find the
    // member, which hides the free function.
    const std::string failure = app::savePreset(*document(), name.toStdString(), replace, &written);
    if (!failure.empty()) {
        report(tr("Cannot save the preset %1: %2").arg(name, QString::fromStdString(failure)),
               true);
        return false;
    }
    note(tr("Saved the preset %1 to %2").arg(name, QString::fromStdString(written)));
    return true;
}

// Without a mesh path it asks for one, which needs an interactive window. In place, true means the
// groom was made and the preset applied. In the background the answer is newGroom's, and a later
// failure to apply shows through applyPreset's own report.
bool MainWindow::startFromPreset(const QString& preset, const QString& meshPath) {
    QString mesh = meshPath;
    if (mesh.isEmpty()) {
        if (!interactive()) {
            report(tr("A preset needs a groom: make one on a mesh first (New Groom on Mesh), then "
                      "apply %1")
                       .arg(preset),
                   true);
            return false;
        }
        mesh = fileAsk_.pathToOpen(tr("A Mesh for the Preset"), tr("Meshes (*.obj *.abc)"));
        if (mesh.isEmpty())
            return false;
    }
    const auto apply = [this, preset] {
        // newGroom puts the start hint up before this runs, so it is taken down here.
        views_.overlay->showStartHint(false);
        return applyPreset(preset);
    };
    // In the background the preset follows the new groom once it is shown.
    if (backgroundWork_)
        return newGroom(mesh, [apply] { apply(); });
    // The && keeps the preset from being applied to the groom that was open before when newGroom
    // fails.
    return newGroom(mesh) && apply();
}

void MainWindow::fillPresetsMenu() {
    // clear() leaves the submenus addMenu made as children: drop the last filling's whole.
    const QList<QMenu*> previous =
        actions_.presetsMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    actions_.presetsMenu->clear();
    for (QMenu* submenu : previous) {
        // Detached at once, so that the next filling's findChildren does not meet them again;
        // deleteLater leaves the deletion to the event loop.
        submenu->setParent(nullptr);
        submenu->deleteLater();
    }

    std::vector<PresetEntry> catalog;
    QString listingFailure;
    try {
        catalog = loadPresetCatalog();
    } catch (const std::exception& error) {
        // A failed listing leaves the catalog empty, so the menu is still built, with the reason
        // in it and the commands at its end.
        listingFailure = QString::fromUtf8(error.what());
    }
    if (catalog.empty())
        addNoPresetsLines(*actions_.presetsMenu, listingFailure);
    // The map holds pointers into catalog, which must not grow or be reordered from here on.
    std::map<std::string, std::vector<const PresetEntry*>> byCategory;
    for (const PresetEntry& entry : catalog)
        byCategory[entry.category].push_back(&entry);

    // The fixed categories that have presets, then the others in byte order.
    const std::vector<std::string>& fixed = presetCategories();
    // With fixed categories A and B, and presets in '', B, a and Z, the order becomes B, Z, a: the
    // map sorts by byte, which puts capitals before small letters. The empty category is left out
    // here and handled after the category submenus.
    std::vector<std::string> order;
    for (const std::string& category : fixed)
        if (byCategory.count(category) != 0)
            order.push_back(category);
    for (const auto& group : byCategory)
        if (!group.first.empty() &&
            std::find(fixed.begin(), fixed.end(), group.first) == fixed.end())
            order.push_back(group.first);

    const bool groomOpen = document() != nullptr;
    const auto addPreset = [this, groomOpen](QMenu* parent, const PresetEntry& entry) {
        QMenu* submenu = parent->addMenu(menuTitle(entry.title));
        submenu->setToolTipsVisible(true);
        submenu->menuAction()->setToolTip(
            QString::fromStdString(entry.description.empty() ? entry.name : entry.description));
        submenu->menuAction()->setData(QString::fromStdString(entry.name));
        // Copied for the lambdas below, because a click comes after catalog and its entries are
        // gone.
        const QString path = QString::fromStdString(entry.path);
        if (groomOpen) {
            QAction* apply = submenu->addAction(tr("Apply"));
            apply->setToolTip(tr("Replace this groom's graph with the preset, sizes fitted to this "
                                 "scalp, the maps it reads made: one undo step"));
            connect(apply, &QAction::triggered, this, [this, path] { applyPreset(path); });
        } else {
            QAction* start = submenu->addAction(tr("Apply on a Mesh..."));
            start->setToolTip(
                tr("Pick a mesh (.obj or .abc): a new groom is made on it with this look"));
            connect(start, &QAction::triggered, this,
                    [this, path] { startFromPreset(path, QString()); });
        }
        QAction* insert = submenu->addAction(tr("Insert after selected node"));
        insert->setToolTip(
            tr("Keep this graph and add the preset's look to it as one Compound after the selected "
               "node (before the Output when none is selected), fitted to this scalp: one undo "
               "step"));
        insert->setEnabled(groomOpen);
        connect(insert, &QAction::triggered, this, [this, path] { insertPreset(path); });
    };

    for (const std::string& category : order) {
        QMenu* categoryMenu = actions_.presetsMenu->addMenu(menuTitle(category));
        categoryMenu->setToolTipsVisible(true);
        for (const PresetEntry* entry : byCategory[category])
            addPreset(categoryMenu, *entry);
    }
    if (const auto uncategorised = byCategory.find(std::string());
        uncategorised != byCategory.end()) {
        // Presets without a category go straight into the menu, with a separator when categories
        // stand above them.
        if (!order.empty())
            actions_.presetsMenu->addSeparator();
        for (const PresetEntry* entry : uncategorised->second)
            addPreset(actions_.presetsMenu, *entry);
    }

    actions_.presetsMenu->addSeparator();
    QAction* save = actions_.presetsMenu->addAction(tr("Save as Preset..."));
    save->setToolTip(tr("This groom's graph, its layout and its scalp's size as a preset in your "
                        "preset folder (%1)")
                         .arg(QString::fromStdString(userPresetFolder())));
    connect(save, &QAction::triggered, this, [this] {
        if (!graphVisible())
            setGraphVisible(true);
        // Asking for the graph may not make it visible. The name prompt belongs to the graph view,
        // so without that view nothing is asked.
        if (!graphVisible())
            return;
        // Passes false for replace, so this command does not ask to overwrite an existing preset.
        views_.graphView->promptText(tr("Save this graph as a preset"), tr("Preset name"),
                                     [this](const QString& name) { savePreset(name, false); });
    });
    actions_.presetsMenu->addSeparator();
    QAction* copy = actions_.presetsMenu->addAction(tr("Copy Graph"));
    copy->setObjectName("copyGraph");
    copy->setToolTip(tr("Put this groom's whole graph on the clipboard as text, to share in a chat "
                        "or forum or save as a .json preset"));
    connect(copy, &QAction::triggered, this, [this] { copyGraph(); });
    QAction* paste = actions_.presetsMenu->addAction(tr("Paste Graph"));
    paste->setObjectName("pasteGraph");
    paste->setToolTip(tr("Replace this groom's graph with one copied as text (Copy Graph, or a "
                         "preset's JSON), sizes fitted to this scalp: one undo step"));
    connect(paste, &QAction::triggered, this, [this] { pasteGraph(); });
    // These three work on the open groom's graph, so they are off without one.
    for (QAction* action : {save, copy, paste})
        action->setEnabled(groomOpen);
}

} // namespace velloran::app
