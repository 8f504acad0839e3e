/*
 * Bakes the groom's cards, lent to the background or on the calling thread, then brings the panel,
 * the scene and the status line up to date. Both entry points meet in bakeTo, which refuses when
 * busy, lands pending work, settles folder and name, and marks panel and host busy. Either path
 * ends in finish, which clears the busy state and sorts the outcome into failed, stopped or baked.
 * For a background bake, true from bakeTo means that it started, and finish's own answer goes
 * unread.
 */
#include "app/window/CardBakeCommand.h"

#include "app/window/LongCommandHost.h"
#include "app/window/MainWindow.h"
#include "app/window/ShownState.h"
#include "app/window/WindowRefreshes.h"
#include "app/window/WindowViews.h"

#include "app/document/GroomDocument.h"
#include "app/lending/BackgroundCommand.h"
#include "app/lending/LentWork.h"
#include "app/lookdev/Surface.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/ui/countText.h"
#include "app/window/longCommandEvents.h"
#include "app/window/longCommandScope.h"
#include "session/GroomSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <exception>
#include <memory>

namespace velloran::app {

// Returns silently without a document, where bakeTo would report that none is open.
void CardBakeCommand::bake() {
    if (!host_.document())
        return;
    // Empty folder and name are the document's defaults, looked up where a failure is
    // reported.
    bakeTo({}, {}, views_.overlay->cardsPanel()->atlasSize(),
           views_.overlay->cardsPanel()->bakeScale());
}

bool CardBakeCommand::bakeTo(const QString& folder, const QString& name, int resolution,
                             float occlusion) {
    if (host_.refuseIfBusy(MainWindow::tr("baking the cards")))
        return false;
    // Before the document is looked at, so that the check and the bake see the state the landed
    // work leaves.
    host_.landPending();
    if (!host_.document()) {
        host_.report(MainWindow::tr("No groom open to bake cards from"), true);
        return false;
    }
    CardsPanel* panel = views_.overlay->cardsPanel();
    std::string folderUsed;
    std::string nameUsed;
    try {
        folderUsed =
            folder.isEmpty() ? host_.document()->defaultCardsFolder() : folder.toStdString();
        nameUsed = name.isEmpty() ? host_.document()->defaultExportName() : name.toStdString();
    } catch (const std::exception& error) {
        // Nothing started yet: the end's failure branch says it.
        return finish({}, QString::fromUtf8(error.what()), 0, {});
    }
    panel->setBusy(true);
    // The panel was marked busy first, so a refusal has to undo that here; finish is not reached.
    if (!host_.beginBusy(MainWindow::tr("card bake"),
                         panel->findChild<QWidget*>(QStringLiteral("bakeMaps")))) {
        panel->setBusy(false);
        return false;
    }
    if (host_.backgroundWork()) {
        // Shared pointers, because bakeTo returns while the bake runs: the work fills them and the
        // end callback reads them after these locals are gone.
        auto bake = std::make_shared<CardBakeResult>();
        auto error = std::make_shared<QString>();
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        // Fetched here, so that the lent work uses this document without asking the host; it must
        // live until the work ends.
        GroomDocument* baked = host_.document();
        host_.lender().lend(
            [=](const BackgroundCommand::Progress& progress) {
                // A failure is kept as text, since finish, which reports it, runs in another
                // callback.
                try {
                    *bake = baked->bakeCards(folderUsed, nameUsed, resolution, occlusion, progress);
                } catch (const std::exception& failure) {
                    *error = QString::fromUtf8(failure.what());
                }
            },
            [panel](std::size_t done, std::size_t total) { panel->setBakeProgress(done, total); },
            [=, this] { finish(*bake, *error, clock->elapsed(), folderUsed); });
        return true;
    }
    QElapsedTimer clock;
    clock.start();
    LongCommandScope scope([this] { endPanelBusy(); });
    // This bake occupies the user-interface thread, so each progress call handles events, letting
    // a cancel request come in, and its answer tells the bake whether to go on.
    const ExportProgress progress = [this, panel](std::size_t done, std::size_t total) {
        panel->setBakeProgress(done, total);
        return eventsThenContinue(host_.lender().command().cancelRequested());
    };
    CardBakeResult bake;
    QString error;
    try {
        // Lives for the try block alone, so it is gone before finish refreshes the window, also
        // when bakeCards throws.
        const LentWork lent;
        bake = host_.document()->bakeCards(folderUsed, nameUsed, resolution, occlusion, progress);
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    }
    scope.end();
    return finish(bake, error, clock.elapsed(), folderUsed);
}

void CardBakeCommand::endPanelBusy() {
    views_.overlay->cardsPanel()->setBusy(false);
    host_.endBusy();
}

// `folderUsed` is read on success alone, so the early failure in bakeTo can pass it empty.
bool CardBakeCommand::finish(const CardBakeResult& bake, const QString& error, qint64 bakeMs,
                             const std::string& folderUsed) {
    endPanelBusy();
    CardsPanel* panel = views_.overlay->cardsPanel();
    // Tested before any field of `bake`, which is still default-made when the bake threw.
    if (!error.isEmpty()) {
        host_.report(MainWindow::tr("Cannot bake the cards: %1").arg(error), true);
        panel->setBakeStatus(MainWindow::tr("Bake failed: %1").arg(error));
        return false;
    }
    if (bake.stopped) {
        host_.note(MainWindow::tr("Stopped the card bake: nothing was written"));
        panel->setBakeStatus(MainWindow::tr("Bake stopped"));
        return false;
    }
    // The held surface and its key stem from before this bake, so they are dropped ahead of the
    // refreshes below.
    shown_.cards.surface.reset();
    shown_.cards.bakeKey.clear();
    refreshes_.applyScene();
    panel->setShowCards(true);
    host_.refresh(false);
    panel->refresh();
    refreshes_.refreshCards();
    // Last, so that the time the cards take to show does not use up the status line's.
    host_.note(
        MainWindow::tr("Baked %1 (%2) at %3 px in %4 ms to %5")
            .arg(countText(bake.cards, MainWindow::tr("card"), MainWindow::tr("cards")),
                 countText(bake.textures, MainWindow::tr("texture"), MainWindow::tr("textures")),
                 QString::number(bake.size), QString::number(bakeMs),
                 QDir::toNativeSeparators(
                     QFileInfo(QString::fromStdString(folderUsed)).absoluteFilePath())));
    return true;
}

} // namespace velloran::app
