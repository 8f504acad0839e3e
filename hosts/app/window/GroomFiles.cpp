/*
 * Opens, creates, reloads and saves grooms, and asks about unsaved changes before a groom is lost.
 * Opening and creating each describe their work as a GroomMaking, which makeGroom runs at once
 * under a wait cursor or hands to the lender as a load; either way the document is replaced first
 * and landed runs after it. A failed making leaves the shown groom in place. asked_ remembers the
 * question on show and the groom it was about, so that a save or a replacement can withdraw it
 * when it no longer fits.
 */
#include "app/window/GroomFiles.h"

#include "app/window/GroomShowing.h"
#include "app/window/LongCommandHost.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowRefreshes.h"
#include "app/window/WindowViews.h"

#include "app/document/GroomDocument.h"
#include "app/meshfile/readMeshFile.h"
#include "app/overlay/OverlayHost.h"
#include "app/window/WaitCursor.h"
#include "app/window/recentFileList.h"
#include "app/window/withPathNamed.h"

#include <QFileInfo>
#include <QTimer>

#include <exception>
#include <utility>

namespace velloran::app {

namespace {

QString fileNameOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName();
}

// Writes the groom to the path and says how it went; the caller's title follows either way. True
// when it was written.
bool saveGroomTo(LongCommandHost& host, const QString& path) {
    bool saved = false;
    try {
        host.document()->save(path.toStdString());
        host.note(MainWindow::tr("Saved %1").arg(QFileInfo(path).fileName()));
        saved = true;
    } catch (const std::exception& error) {
        host.report(MainWindow::tr("Cannot save: %1. Try Save As to another folder")
                        .arg(QString::fromUtf8(error.what())),
                    true);
    }
    return saved;
}

} // namespace

// The suffix alone decides, in any case: "a.GROOM" is opened as a groom, and a path with any other
// suffix or none is taken as a mesh.
bool GroomFiles::openPath(const QString& path) {
    if (QFileInfo(path).suffix().toLower() == "groom")
        return openGroom(path);
    return newGroom(path);
}

bool GroomFiles::openGroom(const QString& path) {
    if (host_.refuseIfBusy(MainWindow::tr("opening a groom")))
        return false;
    const std::string file = path.toStdString();
    // The making step captures the path by value and touches nothing of the window, since it may
    // run as a background load. The window is changed in the failed and landed steps.
    const GroomMaking making{
        MainWindow::tr("Opening %1").arg(QFileInfo(path).fileName()),
        [file](const std::atomic<bool>& stop) { return GroomDocument::open(file, &stop); },
        [this, path](const QString& error) {
            host_.report(
                MainWindow::tr("Cannot open the groom: %1").arg(withPathNamed(error, path)), true);
        },
        [this, path] {
            showOpened(path);
            host_.note(MainWindow::tr("Opened %1").arg(QFileInfo(path).fileName()));
        }};
    return makeGroom(making);
}

bool GroomFiles::newGroom(const QString& meshPath, std::function<void()> afterLanding) {
    if (host_.refuseIfBusy(MainWindow::tr("starting a new groom")))
        return false;
    const std::string path = meshPath.toStdString();
    const bool alembic = QFileInfo(meshPath).suffix().toLower() == "abc";
    // An "abc" suffix, in any case, goes to the Alembic reader and all else through readMeshFile.
    // afterLanding runs last and only once the new groom is shown; a failed or cancelled making
    // drops it.
    const GroomMaking making{
        MainWindow::tr("Creating the groom on %1").arg(QFileInfo(meshPath).fileName()),
        [path, alembic](const std::atomic<bool>& stop) {
            return alembic ? GroomDocument::fromAlembicScalp(path, std::string(), &stop)
                           : GroomDocument::fromMesh(readMeshFile(path), path, &stop);
        },
        [this, meshPath](const QString& error) {
            host_.report(MainWindow::tr("Cannot make a groom on the mesh: %1")
                             .arg(withPathNamed(error, meshPath)),
                         true);
        },
        [this, meshPath, afterLanding = std::move(afterLanding)] {
            showOpened(meshPath);
            host_.note(MainWindow::tr("New groom on %1").arg(QFileInfo(meshPath).fileName()));
            views_.overlay->showStartHint(true);
            if (afterLanding)
                afterLanding();
        }};
    return makeGroom(making);
}

// With background work, true means that the load has started; without it, that the new groom is
// already on show.
bool GroomFiles::makeGroom(const GroomMaking& making) {
    if (host_.backgroundWork())
        return startLoad(making);
    host_.yieldStatus(making.action + QStringLiteral("..."));
    {
        const WaitCursor waiting;
        std::unique_ptr<GroomDocument> made;
        // Nothing sets this flag, so a making on this path runs until it is done or throws.
        const std::atomic<bool> never{false};
        try {
            made = making.make(never);
        } catch (const std::exception& error) {
            making.failed(QString::fromUtf8(error.what()));
            return false;
        }
        // No loaded result goes along here; landLoad passes one. The block then ends, and the wait
        // cursor with it, before landed runs.
        showing_.setDocument(std::move(made), nullptr);
    }
    making.landed();
    return true;
}

void GroomFiles::chooseOpen() {
    // The file dialog sits in the continuation, so it comes after the question about unsaved
    // changes, and not at all after a Cancel.
    confirmDiscard(MainWindow::tr("opening another groom"), [this] {
        const QString path = host_.fileAsk().pathToOpen(MainWindow::tr("Open Groom"),
                                                        MainWindow::tr("Groom files (*.groom)"));
        if (!path.isEmpty())
            openGroom(path);
    });
}

void GroomFiles::chooseMesh() {
    confirmDiscard(MainWindow::tr("starting a new groom"), [this] {
        const QString path = host_.fileAsk().pathToOpen(MainWindow::tr("New Groom on Mesh"),
                                                        MainWindow::tr("Meshes (*.obj *.abc)"));
        if (!path.isEmpty())
            newGroom(path);
    });
}

bool GroomFiles::reload() {
    if (!host_.document() || host_.document()->filePath.empty()) {
        host_.report(MainWindow::tr("No groom file to reload from: save the groom first"), true);
        return false;
    }
    // The path is converted to a string of its own here, so it doesn't depend on the document that
    // the reload replaces.
    return openGroom(QString::fromStdString(host_.document()->filePath));
}

void GroomFiles::askReload() {
    // Without a file reload says why; unattended, or without changes, nothing is lost.
    if (!host_.interactive() || !host_.document() || host_.document()->filePath.empty() ||
        !host_.document()->modified) {
        reload();
        return;
    }
    // Checked before the prompt as well as in openGroom, so no question is shown whose Reload
    // would be refused straight away.
    if (host_.refuseIfBusy(MainWindow::tr("reloading the groom")))
        return;
    const GroomDocument& document = *host_.document();
    const int prompt = views_.overlay->showPrompt(
        MainWindow::tr("Reload from File?"),
        MainWindow::tr("%1 has unsaved changes. Reloading reads the file again: the changes "
                       "and the undo history are lost.")
            .arg(fileNameOf(document.filePath)),
        {{MainWindow::tr("Reload"), true, [this] { reload(); }},
         {MainWindow::tr("Cancel"), false, {}}});
    // Remembered so that a later save or replacement can withdraw the prompt. It isn't a leaving
    // question, so it is not asked again.
    asked_ = {prompt, &document, document.filePath, false, {}, {}};
}

void GroomFiles::save() {
    if (!host_.document())
        return;
    if (host_.document()->filePath.empty()) {
        saveAs();
        return;
    }
    // The title and the question are brought up to date whether or not the write succeeded;
    // followSave goes by the document's own state, not by this result.
    saveGroomTo(host_, QString::fromStdString(host_.document()->filePath));
    refreshes_.refreshTitle();
    followSave();
}

void GroomFiles::saveAs() {
    if (!host_.document())
        return;
    QString path = host_.fileAsk().pathToSave(MainWindow::tr("Save Groom"),
                                              QString::fromStdString(host_.document()->filePath),
                                              MainWindow::tr("Groom files (*.groom)"));
    if (path.isEmpty())
        return;
    // "curls" becomes "curls.groom", while "curls.GROOM" stays as it is. The suffix matters later,
    // because openPath would take a file without it for a mesh.
    if (!path.endsWith(".groom", Qt::CaseInsensitive))
        path += ".groom";
    const bool saved = saveGroomTo(host_, path);
    refreshes_.refreshTitle();
    if (saved)
        showOpened(path);
    followSave();
}

void GroomFiles::confirmDiscard(const QString& action, std::function<void()> continuation) {
    // Asked over a load's card, the question would take its Cancel, then go with the landing.
    if (host_.refuseIfBusy(action))
        return;
    askUnsaved(action, std::move(continuation), false);
}

// Leaving cancels a running load where confirmDiscard refuses, so a load can't keep the user from
// leaving.
void GroomFiles::confirmLeaving(const QString& action, std::function<void()> leave) {
    cancelLoad();
    askUnsaved(action, std::move(leave), true);
}

void GroomFiles::askUnsaved(const QString& action, std::function<void()> continuation,
                            bool leaving) {
    const GroomDocument* document = host_.document();
    // With no one to ask or nothing to lose, the continuation runs at once, before this function
    // returns. Otherwise it waits for a button, so callers can't count on either order.
    if (!host_.interactive() || !document || !document->modified) {
        continuation();
        return;
    }
    const QString name = document->filePath.empty() ? MainWindow::tr("The new groom")
                                                    : fileNameOf(document->filePath);
    std::vector<OverlayHost::PromptButton> buttons;
    // save returns nothing, so the document's modified flag tells whether it worked.
    buttons.push_back({MainWindow::tr("Save"), true, [this, continuation] {
                           save();
                           // Not saved, or the save-as dialog was cancelled: nothing is lost.
                           if (host_.document() && !host_.document()->modified)
                               continuation();
                       }});
    buttons.push_back({MainWindow::tr("Discard"), false, continuation});
    buttons.push_back({MainWindow::tr("Cancel"), false, {}});
    const int prompt = views_.overlay->showPrompt(
        MainWindow::tr("Unsaved Changes"),
        MainWindow::tr("%1 has changes that are not saved. Save them before %2?").arg(name, action),
        std::move(buttons));
    // The continuation is moved last, after the Save and Discard buttons have taken their copies.
    // It is kept for a leaving question that has to be asked again.
    asked_ = {prompt, document, document->filePath, leaving, action, std::move(continuation)};
}

void GroomFiles::groomReplaced() { withdrawQuestion(); }

void GroomFiles::followSave() {
    const GroomDocument* document = host_.document();
    // The question stays while it still holds: same document, same path, still modified. After a
    // failed save it therefore remains, but saving under another name withdraws it, since its text
    // names the old file.
    if (!document || document != asked_.document || document->filePath != asked_.path ||
        !document->modified)
        withdrawQuestion();
    showing_.toolWindowsFollowSave();
}

// The replacement's or the save's own note says why the question went.
void GroomFiles::withdrawQuestion() {
    // asked_ is emptied before the prompt is hidden, so a call that comes back here meanwhile
    // finds no question left to withdraw.
    const AskedGroom asked = std::exchange(asked_, {});
    OverlayHost* overlay = views_.overlay;
    if (!overlay->promptShown(asked.prompt))
        return;
    overlay->hidePrompt(asked.prompt);
    if (asked.leaving) {
        // Once the replacement or the save has ended: the groom then shown is the one asked
        // about.
        QTimer::singleShot(0, host_.owner(),
                           [this, asked] { confirmLeaving(asked.action, asked.continuation); });
    }
}

void GroomFiles::showOpened(const QString& path) {
    // An unattended run reads the user's settings but leaves their recent files as they were.
    if (host_.interactive())
        rememberRecentFile(path);
    // Read after the path was remembered, so the list shown includes it. An unattended run shows
    // the stored list unchanged.
    views_.overlay->setRecentFiles(storedRecentFiles());
}

bool GroomFiles::startLoad(const GroomMaking& making) {
    EvaluationRequest request = host_.viewRequest();
    // A new groom is shown from its output: the view node goes with the old one.
    request.viewNode.clear();
    // The making is copied into the landing, since the caller's own is a local that is gone when
    // the load ends. When the lender refuses, no feedback is started, so none is left without a
    // load to end it.
    if (!host_.lender().startLoad(
            making.make, request, making.action,
            [this, making](LoadedGroom loaded) { landLoad(making, std::move(loaded)); }))
        return false;
    loadFeedback_.start(making.action, [this] { cancelLoad(); });
    return true;
}

void GroomFiles::cancelLoad() {
    // Without a load this does nothing, which lets confirmLeaving call it unconditionally.
    if (!host_.lender().loading())
        return;
    host_.lender().cancelLoad();
    loadFeedback_.end();
    host_.note(MainWindow::tr("Stopped: %1. The groom shown stays")
                   .arg(host_.lender().loadAction().toLower()));
}

void GroomFiles::landLoad(const GroomMaking& making, LoadedGroom loaded) {
    // Ended before the outcome is looked at, so the feedback goes away for a failure too.
    loadFeedback_.end();
    if (!loaded.document) {
        making.failed(QString::fromStdString(loaded.error));
        return;
    }
    // The document is moved out first, so loaded no longer owns it when setDocument gets both. The
    // pointer to loaded holds just for this call, as loaded ends with the function.
    std::unique_ptr<GroomDocument> next = std::move(loaded.document);
    showing_.setDocument(std::move(next), &loaded);
    making.landed();
}

} // namespace velloran::app
