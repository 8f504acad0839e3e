/*
 * Runs a groom export from a named target and output path through to the message that reports its
 * end. runExport takes its arguments from the Export panel and calls exportTo, which checks the
 * request, marks the window and panel busy, then either lends the work to lender_ or runs it in
 * place. Both ways fill an ExportOutcome and hand it to finishExport, which ends the busy state
 * before showing the result. Cancel signals from three panels lead to the same cancelBusy.
 */
#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/lending/BackgroundCommand.h"
#include "app/lending/progressPacer.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/ExportPanel.h"
#include "app/panels/Timeline.h"
#include "app/window/ExportOutcome.h"
#include "app/window/exportMessage.h"
#include "app/window/longCommandEvents.h"
#include "app/window/longCommandScope.h"
#include "app/window/withPathNamed.h"

#include <QElapsedTimer>

#include <array>
#include <exception>
#include <memory>

namespace velloran::app {
namespace {

using DocumentExport = ExportResult (GroomDocument::*)(const std::string&, const ExportOptions&,
                                                       const ExportProgress&);

// The document's export of each target, in the Export panel's order.
constexpr std::array<DocumentExport, 6> documentExports = {
    &GroomDocument::exportAlembic, &GroomDocument::exportUsd,   &GroomDocument::exportUnreal,
    &GroomDocument::exportCards,   &GroomDocument::exportUnity, &GroomDocument::exportCardMaps,
};

} // namespace

// With backgroundWork_ set the answer is that of lend, and the export's own result reaches the
// user through finishExport. Otherwise the answer is finishExport's, false for a failed or stopped
// export. Each refusal returns before the panel is changed or marked busy.
bool MainWindow::exportTo(const QString& target, const QString& path,
                          const ExportOptions& options) {
    if (refuseIfBusy(tr("starting another export"), tr("exporting")))
        return false;
    landPending();
    if (!document()) {
        report(tr("No groom open to export to %1").arg(path), true);
        return false;
    }
    ExportPanel* panel = views_.overlay->exportPanel();
    if (panel->busy()) {
        report(tr("An export is running"), true);
        return false;
    }
    int index = 0;
    // The target is lowered first, so 'USD' and 'usd' are looked up alike. The index found must
    // stay in 0 to 5, as it picks one of the six entries of documentExports below.
    if (!isExportFormat(target.toLower(), &index)) {
        report(tr("No export target '%1' (alembic, usd, unreal, unity, cards, maps)").arg(target),
               true);
        return false;
    }
    panel->setFormat(index);
    panel->setOutputPath(path);
    if (views_.overlay->timeline()->isPlaying())
        views_.overlay->timeline()->setPlaying(false);

    panel->setBusy(true);
    beginBusy(tr("export"), panel->findChild<QWidget*>(QStringLiteral("export")));
    const DocumentExport run = documentExports[size_t(index)];
    const std::string file = path.toStdString();
    if (backgroundWork_) {
        // The work and landing lambdas share one outcome through shared_ptr, because this
        // function's locals are gone once it returns. For the same reason file, options and path
        // are captured by value.
        auto outcome = std::make_shared<ExportOutcome>();
        outcome->clock.start();
        GroomDocument* exported = document();
        return lender_.lend(
            [exported, run, file, options, outcome](const BackgroundCommand::Progress& progress) {
                try {
                    outcome->result = (exported->*run)(file, options, progress);
                } catch (const std::exception& error) {
                    // Kept as text, since the landing step is a separate call that cannot catch
                    // what the work throws.
                    outcome->error = QString::fromUtf8(error.what());
                }
            },
            [panel](std::size_t done, std::size_t total) { panel->setProgress(done, total); },
            [this, index, path, outcome] { finishExport(index, path, *outcome); });
    }
    LongCommandScope scope([this] { endExportBusy(); });
    ExportOutcome outcome;
    outcome.clock.start();
    ProgressPacer pacer;
    const ExportProgress progress = [this, panel, &pacer, &outcome](std::size_t done,
                                                                    std::size_t total) {
        // The pacer thins out the panel updates, while the cancel request is looked at on each
        // call.
        if (pacer.due(done, total, outcome.clock.elapsed()))
            panel->setProgress(done, total);
        return eventsThenContinue(lender_.command().cancelRequested());
    };
    try {
        outcome.result = (document()->*run)(file, options, progress);
    } catch (const std::exception& error) {
        outcome.error = QString::fromUtf8(error.what());
    }
    scope.end();
    return finishExport(index, path, outcome);
}

void MainWindow::endExportBusy() {
    views_.overlay->exportPanel()->setBusy(false);
    endBusy();
}

// A non-empty error decides failure. A stopped export takes the path without an error and gets a
// plain status message, but still returns false.
bool MainWindow::finishExport(int index, const QString& path, const ExportOutcome& outcome) {
    endExportBusy();
    ExportPanel* panel = views_.overlay->exportPanel();
    if (!outcome.error.isEmpty()) {
        panel->setStatus(tr("Export failed: %1").arg(outcome.error), true);
        report(tr("Cannot export: %1").arg(withPathNamed(outcome.error, path)), true);
        refresh(true);
        return false;
    }
    // nsecsElapsed counts nanoseconds, so 2,500,000,000 becomes 2.5 seconds.
    const QString message =
        exportMessage(index, outcome.result, double(outcome.clock.nsecsElapsed()) / 1e9, path);
    panel->setStatus(message, false);
    note(message);
    refresh(true);
    return !outcome.result.stopped;
}

void MainWindow::runExport() {
    ExportPanel* panel = views_.overlay->exportPanel();
    if (!document() || panel->busy())
        return;
    const QString path = panel->outputPath();
    if (path.isEmpty()) {
        report(tr("Name the output file first (or pick one with ...)"), true);
        return;
    }
    // The format goes out as its key and exportTo turns it back into an index, so exports from the
    // panel and exports by name share one set of checks.
    exportTo(exportFormatKey(panel->format()), path, panel->options());
}

void MainWindow::chooseExportFile() {
    ExportPanel* panel = views_.overlay->exportPanel();
    const QString chosen =
        fileAsk_.pathToSave(tr("Export"), panel->outputPath(), tr("All files (*)"));
    if (!chosen.isEmpty())
        panel->setOutputPath(chosen);
}

void MainWindow::wireLongCommandCancels() {
    connect(views_.overlay->exportPanel(), &ExportPanel::cancelRequested, this,
            [this] { cancelBusy(); });
    connect(views_.overlay->cardsPanel(), &CardsPanel::bakeCancelRequested, this,
            [this] { cancelBusy(); });
    connect(views_.overlay->timeline(), &Timeline::simulationCancelRequested, this,
            [this] { cancelBusy(); });
}

} // namespace velloran::app
