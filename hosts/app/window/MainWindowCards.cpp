/*
 * Bakes the groom's cards to files and shows the outcome in the Cards panel, the status line and
 * the viewport. bakeCardsTo prepares the bake, then runs it on the lender's worker or on the
 * calling thread, depending on backgroundWork_. Both ways end in finishCardBake, which tells
 * failure, stop and success apart and on success switches the view to the new cards. The panel's
 * busy state and the window's busy guard are ended together by endCardBakeBusy.
 */
#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/lending/BackgroundCommand.h"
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

void MainWindow::bakeCards() {
    if (!document())
        return;
    // Empty folder and name are the document's defaults, looked up where a failure is reported.
    bakeCardsTo({}, {}, views_.overlay->cardsPanel()->atlasSize(),
                views_.overlay->cardsPanel()->bakeScale());
}

// With background work on, the result is only what the lender's lend returned, so true does not
// mean the cards exist yet; the outcome comes through finishCardBake. Otherwise true means the
// bake finished and is shown.
bool MainWindow::bakeCardsTo(const QString& folder, const QString& name, int resolution,
                             float occlusion) {
    if (refuseIfBusy(tr("baking the cards")))
        return false;
    // Dabs and commits still on the runners go into the session first, so the bake works on the
    // groom with them in it.
    landPending();
    if (!document()) {
        report(tr("No groom open to bake cards from"), true);
        return false;
    }
    CardsPanel* panel = views_.overlay->cardsPanel();
    std::string folderUsed;
    std::string nameUsed;
    try {
        folderUsed = folder.isEmpty() ? document()->defaultCardsFolder() : folder.toStdString();
        nameUsed = name.isEmpty() ? document()->defaultExportName() : name.toStdString();
    } catch (const std::exception& error) {
        // Nothing started yet: the end's failure branch says it.
        return finishCardBake({}, QString::fromUtf8(error.what()), 0, {});
    }
    panel->setBusy(true);
    beginBusy(tr("card bake"), panel->findChild<QWidget*>(QStringLiteral("bakeMaps")));
    if (backgroundWork_) {
        // The closures can outlive this call, so they share the result, the error text and the
        // clock through copied pointers; locals captured by reference would dangle.
        auto bake = std::make_shared<CardBakeResult>();
        auto error = std::make_shared<QString>();
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        GroomDocument* baked = document();
        return lender_.lend(
            [=](const BackgroundCommand::Progress& progress) {
                // A failure travels as text to the finishing closure instead of leaving the worker
                // as an exception.
                try {
                    *bake = baked->bakeCards(folderUsed, nameUsed, resolution, occlusion, progress);
                } catch (const std::exception& failure) {
                    *error = QString::fromUtf8(failure.what());
                }
            },
            [panel](std::size_t done, std::size_t total) { panel->setBakeProgress(done, total); },
            [=, this] { finishCardBake(*bake, *error, clock->elapsed(), folderUsed); });
    }
    QElapsedTimer clock;
    clock.start();
    LongCommandScope scope([this] { endCardBakeBusy(); });
    // The bake holds this thread, so window events, a Cancel click among them, are handled only
    // when it calls this; the returned value tells it whether to go on.
    const ExportProgress progress = [this, panel](std::size_t done, std::size_t total) {
        panel->setBakeProgress(done, total);
        return eventsThenContinue(lender_.command().cancelRequested());
    };
    CardBakeResult bake;
    QString error;
    try {
        bake = document()->bakeCards(folderUsed, nameUsed, resolution, occlusion, progress);
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    }
    scope.end();
    return finishCardBake(bake, error, clock.elapsed(), folderUsed);
}

void MainWindow::endCardBakeBusy() {
    views_.overlay->cardsPanel()->setBusy(false);
    endBusy();
}

bool MainWindow::finishCardBake(const CardBakeResult& bake, const QString& error, qint64 bakeMs,
                                const std::string& folderUsed) {
    endCardBakeBusy();
    CardsPanel* panel = views_.overlay->cardsPanel();
    if (!error.isEmpty()) {
        report(tr("Cannot bake the cards: %1").arg(error), true);
        panel->setBakeStatus(tr("Bake failed: %1").arg(error));
        return false;
    }
    if (bake.stopped) {
        note(tr("Stopped the card bake: nothing was written"));
        panel->setBakeStatus(tr("Bake stopped"));
        return false;
    }
    // What was kept from an earlier bake is dropped before applyScene, which would otherwise find
    // the old surface and key still in place.
    shown_.cards.surface.reset();
    shown_.cards.bakeKey.clear();
    applyScene();
    panel->setShowCards(true);
    refresh(false);
    panel->refresh();
    refreshCards();
    // Last, so that the time the cards take to show does not use up the status line's.
    note(tr("Baked %1 (%2) at %3 px in %4 ms to %5")
             .arg(countText(bake.cards, tr("card"), tr("cards")),
                  countText(bake.textures, tr("texture"), tr("textures")),
                  QString::number(bake.size), QString::number(bakeMs),
                  QDir::toNativeSeparators(
                      QFileInfo(QString::fromStdString(folderUsed)).absoluteFilePath())));
    return true;
}

// Adds up the counts of the card nodes: two nodes with 120 and 80 cards show 200. Without a
// document the panel gets zeros and is not marked stale.
void MainWindow::refreshCards() {
    uint64_t cards = 0;
    uint64_t triangles = 0;
    uint64_t textures = 0;
    bool stale = false;
    if (document()) {
        for (const auto& [node, stats] : lender_.session().stats().cardNodes) {
            cards += stats.cards;
            triangles += stats.triangles;
            textures += stats.textures;
        }
        stale = document()->cardBakeStale();
    }
    views_.overlay->cardsPanel()->setStats(cards, triangles, textures, stale);
}

} // namespace velloran::app
