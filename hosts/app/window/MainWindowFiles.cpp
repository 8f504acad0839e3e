/*
 * Opens, creates, reloads and saves the window's groom, and asks about unsaved changes before they
 * would be dropped. openGroom and newGroom each pack their steps into a GroomMaking, which
 * makeGroom either passes to startLoad or runs in place: make, then failed, or setDocument and
 * landed. The choose commands, askReload and closing prompt first when interactive_ is set and the
 * document is modified, and carry on in a callback. The reference and transfer windows are also
 * created here on first use.
 */
#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/meshfile/readMeshFile.h"
#include "app/overlay/OverlayHost.h"
#include "app/tools/ReferenceWindow.h"
#include "app/tools/TransferWindow.h"
#include "app/ui/WindowFit.h"
#include "app/window/WaitCursor.h"
#include "app/window/recentFileList.h"
#include "app/window/windowSettingsKeys.h"
#include "app/window/withPathNamed.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QSettings>
#include <QWindow>

#include <exception>

namespace velloran::app {

namespace {

QString fileNameOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName();
}

// Writes the groom to the path and says how it went; the caller's title follows either way. True
// when it was written.
bool saveGroomTo(MainWindow& window, const QString& path) {
    bool saved = false;
    try {
        window.document()->save(path.toStdString());
        window.note(MainWindow::tr("Saved %1").arg(QFileInfo(path).fileName()));
        saved = true;
    } catch (const std::exception& error) {
        window.report(MainWindow::tr("Cannot save: %1. Try Save As to another folder")
                          .arg(QString::fromUtf8(error.what())),
                      true);
    }
    return saved;
}

} // namespace

// The suffix alone decides, ignoring case: 'Fur.GROOM' is opened as a groom, while 'head.obj' or a
// path with no suffix goes to newGroom as a mesh.
bool MainWindow::openPath(const QString& path) {
    if (QFileInfo(path).suffix().toLower() == "groom")
        return openGroom(path);
    return newGroom(path);
}

bool MainWindow::openGroom(const QString& path) {
    if (refuseIfBusy(tr("opening a groom")))
        return false;
    const std::string file = path.toStdString();
    // The lambdas hold copies of the path, because startLoad may run them after this function has
    // returned.
    const GroomMaking making{
        tr("Opening %1").arg(QFileInfo(path).fileName()),
        [file](const std::atomic<bool>& stop) { return GroomDocument::open(file, &stop); },
        [this, path](const QString& error) {
            report(tr("Cannot open the groom: %1").arg(withPathNamed(error, path)), true);
        },
        [this, path] {
            showOpened(path);
            note(tr("Opened %1").arg(QFileInfo(path).fileName()));
        }};
    return makeGroom(making);
}

// afterLanding runs last, once the new groom is shown and the start hint is up, so it can take the
// hint down again as startFromPreset does. An empty function is skipped.
bool MainWindow::newGroom(const QString& meshPath, std::function<void()> afterLanding) {
    if (refuseIfBusy(tr("starting a new groom")))
        return false;
    const std::string path = meshPath.toStdString();
    const bool alembic = QFileInfo(meshPath).suffix().toLower() == "abc";
    const GroomMaking making{
        tr("Creating the groom on %1").arg(QFileInfo(meshPath).fileName()),
        [path, alembic](const std::atomic<bool>& stop) {
            return alembic ? GroomDocument::fromAlembicScalp(path, std::string(), &stop)
                           : GroomDocument::fromMesh(readMeshFile(path), path, &stop);
        },
        [this, meshPath](const QString& error) {
            report(tr("Cannot make a groom on the mesh: %1").arg(withPathNamed(error, meshPath)),
                   true);
        },
        [this, meshPath, afterLanding = std::move(afterLanding)] {
            showOpened(meshPath);
            note(tr("New groom on %1").arg(QFileInfo(meshPath).fileName()));
            views_.overlay->showStartHint(true);
            if (afterLanding)
                afterLanding();
        }};
    return makeGroom(making);
}

// In place, true means that the document is set and landed has run. A throw from make is reported
// through failed and returns before setDocument, so the current document stays. With
// backgroundWork_ the answer is startLoad's.
bool MainWindow::makeGroom(const GroomMaking& making) {
    if (backgroundWork_)
        return startLoad(making);
    yieldStatus(making.action + QStringLiteral("..."));
    {
        const WaitCursor waiting;
        std::unique_ptr<GroomDocument> made;
        // make wants a stop flag; this one is constant, so a load run in place is not asked to
        // stop.
        const std::atomic<bool> never{false};
        try {
            made = making.make(never);
        } catch (const std::exception& error) {
            making.failed(QString::fromUtf8(error.what()));
            return false;
        }
        setDocument(std::move(made));
    }
    // Called outside the block, so that the WaitCursor is destroyed before the groom is shown and
    // any follow-up runs.
    making.landed();
    return true;
}

void MainWindow::chooseOpen() {
    confirmDiscard(tr("opening another groom"), [this] {
        const QString path = fileAsk_.pathToOpen(tr("Open Groom"), tr("Groom files (*.groom)"));
        if (!path.isEmpty())
            openGroom(path);
    });
}

void MainWindow::chooseMesh() {
    confirmDiscard(tr("starting a new groom"), [this] {
        const QString path =
            fileAsk_.pathToOpen(tr("New Groom on Mesh"), tr("Meshes (*.obj *.abc)"));
        if (!path.isEmpty())
            newGroom(path);
    });
}

bool MainWindow::reload() {
    if (!document() || document()->filePath.empty()) {
        report(tr("No groom file to reload from: save the groom first"), true);
        return false;
    }
    // The path is copied out of the document first, as a successful open replaces that document.
    return openGroom(QString::fromStdString(document()->filePath));
}

// Asks when a user is there to answer and changes would be lost; otherwise it reloads at once. The
// file check is made here too, so that the prompt does not come up for a groom that has no file.
void MainWindow::askReload() {
    if (!document() || document()->filePath.empty()) {
        report(tr("No groom file to reload from: save the groom first"), true);
        return;
    }
    if (!interactive_ || !document()->modified) {
        reload();
        return;
    }
    views_.overlay->showPrompt(
        tr("Reload from File?"),
        tr("%1 has unsaved changes. Reloading reads the file again: the changes "
           "and the undo history are lost.")
            .arg(fileNameOf(document()->filePath)),
        {{tr("Reload"), true, [this] { reload(); }}, {tr("Cancel"), false, {}}});
}

void MainWindow::save() {
    if (!document())
        return;
    if (document()->filePath.empty()) {
        saveAs();
        return;
    }
    saveGroomTo(*this, QString::fromStdString(document()->filePath));
    refreshTitle();
}

void MainWindow::saveAs() {
    if (!document())
        return;
    QString path =
        fileAsk_.pathToSave(tr("Save Groom"), QString::fromStdString(document()->filePath),
                            tr("Groom files (*.groom)"));
    if (path.isEmpty())
        return;
    // 'fur' becomes 'fur.groom' and 'fur.v2' becomes 'fur.v2.groom', while 'fur.GROOM' is kept.
    if (!path.endsWith(".groom", Qt::CaseInsensitive))
        path += ".groom";
    const bool saved = saveGroomTo(*this, path);
    refreshTitle();
    if (saved)
        showOpened(path);
}

// Runs continuation at once when nothing needs asking; otherwise the prompt's buttons decide.
// Cancel has an empty callback, so continuation is then not run. Callers must put all that depends
// on the answer inside the continuation.
void MainWindow::confirmDiscard(const QString& action, std::function<void()> continuation) {
    if (!interactive_ || !document() || !document()->modified) {
        continuation();
        return;
    }
    const QString name =
        document()->filePath.empty() ? tr("The new groom") : fileNameOf(document()->filePath);
    std::vector<OverlayHost::PromptButton> buttons;
    buttons.push_back({tr("Save"), true, [this, continuation] {
                           save();
                           // Not saved, or the save-as dialog was cancelled: nothing is lost.
                           if (document() && !document()->modified)
                               continuation();
                       }});
    buttons.push_back({tr("Discard"), false, continuation});
    buttons.push_back({tr("Cancel"), false, {}});
    views_.overlay->showPrompt(
        tr("Unsaved Changes"),
        tr("%1 has changes that are not saved. Save them before %2?").arg(name, action),
        std::move(buttons));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // While the session is lent out the close is refused for now: the event is ignored, the lender
    // is told of the close request and the job is cancelled.
    if (!lender_.sessionFree()) {
        event->ignore();
        lender_.requestClose();
        cancelBusy();
        note(tr("Stopping the %1 before closing...").arg(lender_.command().job()));
        return;
    }
    if (interactive_ && !closeConfirmed_ && document() && document()->modified) {
        event->ignore();
        confirmDiscard(tr("closing"), [this] {
            // Set before close(), which enters closeEvent again: without it a discarded but still
            // modified document would bring the same prompt up again.
            closeConfirmed_ = true;
            close();
        });
        return;
    }
    cancelLoad();
    QMainWindow::closeEvent(event);
}

void MainWindow::showOpened(const QString& path) {
    // An unattended run reads the user's settings but leaves their recent files as they were.
    if (interactive_)
        rememberRecentFile(path);
    views_.overlay->setRecentFiles(storedRecentFiles());
}

void MainWindow::openReferenceWindow() {
    if (referenceWindow_) {
        referenceWindow_->refreshMesh();
    } else {
        referenceWindow_ = new ReferenceWindow(*toolHost_, this);
        // Connected in the branch that creates the window; connecting on each opening would call
        // guidesChanged several times per signal.
        connect(referenceWindow_, &ReferenceWindow::guidesChanged, this,
                &MainWindow::guidesChanged);
        fitToScreen(referenceWindow_, referenceWindow_->sizeHint());
    }
    referenceWindow_->show();
    referenceWindow_->raise();
}

void MainWindow::openTransferWindow() {
    if (transferWindow_) {
        transferWindow_->refresh();
    } else {
        transferWindow_ = new TransferWindow(this, *toolHost_);
        fitToScreen(transferWindow_, transferWindow_->sizeHint());
    }
    // show() comes before windowHandle(), which returns null until the widget has a native window.
    transferWindow_->show();
    transferWindow_->raise();
    // Not activateWindow: a dialog counts as active while its parent has the focus, and
    // that does nothing then.
    transferWindow_->windowHandle()->requestActivate();
}

} // namespace velloran::app
