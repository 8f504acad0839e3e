/*
 * Runs one export of the open groom from its checks to its report. The button's run goes through
 * the same exportTo as a call from outside, so both meet the same refusals. exportTo marks the
 * panel and the host busy, then either lends the document's export to background work or runs it
 * here while pumping events. Both ways gather their result, error and clock in an ExportOutcome
 * and hand it to finish, which ends the busy state before it reports and refreshes.
 */
#include "app/window/ExportCommand.h"

#include "app/window/LongCommandHost.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowViews.h"

#include "app/document/GroomDocument.h"
#include "app/lending/BackgroundCommand.h"
#include "app/lending/LentWork.h"
#include "app/lending/progressPacer.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/ExportPanel.h"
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

bool ExportCommand::exportTo(const QString& target, const QString& path,
                             const ExportOptions& options) {
    if (host_.refuseIfBusy(MainWindow::tr("starting another export"), MainWindow::tr("exporting")))
        return false;
    // The document is looked at after this call, so the check below and the export see whatever
    // state it leaves.
    host_.landPending();
    if (!host_.document()) {
        host_.report(MainWindow::tr("No groom open to export to %1").arg(path), true);
        return false;
    }
    ExportPanel* panel = views_.overlay->exportPanel();
    if (panel->busy()) {
        host_.report(MainWindow::tr("An export is running"), true);
        return false;
    }
    // The one index selects the panel's format, the entry of documentExports and later the
    // message, so the orders must agree. The table has cards at 3 and unity at 4, while the
    // message below names unity first; don't read an index off the message.
    int index = 0;
    if (!isExportFormat(target.toLower(), &index)) {
        host_.report(
            MainWindow::tr("No export target '%1' (alembic, usd, unreal, unity, cards, maps)")
                .arg(target),
            true);
        return false;
    }
    panel->setFormat(index);
    panel->setOutputPath(path);

    panel->setBusy(true);
    // A refused start takes back just the panel's flag. endPanelBusy would also call endBusy, for
    // a busy state that this call did not begin.
    if (!host_.beginBusy(MainWindow::tr("export"),
                         panel->findChild<QWidget*>(QStringLiteral("export")))) {
        panel->setBusy(false);
        return false;
    }
    const DocumentExport run = documentExports[size_t(index)];
    const std::string file = path.toStdString();
    if (host_.backgroundWork()) {
        // Shared because the work and the landing both run after this function may have returned.
        // The path, options and member pointer are copied for the same reason, while the document
        // and the panel are held as plain pointers and must outlive the export.
        auto outcome = std::make_shared<ExportOutcome>();
        outcome->clock.start();
        GroomDocument* exported = host_.document();
        host_.lender().lend(
            [exported, run, file, options, outcome](const BackgroundCommand::Progress& progress) {
                // The exception is kept as text in the outcome, where finish finds it and reports
                // it as a failure.
                try {
                    outcome->result = (exported->*run)(file, options, progress);
                } catch (const std::exception& error) {
                    outcome->error = QString::fromUtf8(error.what());
                }
            },
            [panel](std::size_t done, std::size_t total) { panel->setProgress(done, total); },
            [this, index, path, outcome] { finish(index, path, *outcome); });
        // True here means that the export was lent out. How it ended is told by finish, whose
        // return value the landing drops.
        return true;
    }
    LongCommandScope scope([this] { endPanelBusy(); });
    ExportOutcome outcome;
    outcome.clock.start();
    ProgressPacer pacer;
    // Runs inside the export at each progress report. The pacer holds back panel updates alone:
    // events are handled and the cancel request is read on each call, so a cancel doesn't wait for
    // the next update.
    const ExportProgress progress = [this, panel, &pacer, &outcome](std::size_t done,
                                                                    std::size_t total) {
        if (pacer.due(done, total, outcome.clock.elapsed()))
            panel->setProgress(done, total);
        return eventsThenContinue(host_.lender().command().cancelRequested());
    };
    // The LentWork lives inside the try block, so it has ended before the catch body or finish
    // runs.
    try {
        const LentWork lent;
        outcome.result = (host_.document()->*run)(file, options, progress);
    } catch (const std::exception& error) {
        outcome.error = QString::fromUtf8(error.what());
    }
    scope.end();
    return finish(index, path, outcome);
}

void ExportCommand::endPanelBusy() {
    views_.overlay->exportPanel()->setBusy(false);
    host_.endBusy();
}

// Three endings: an error text is a failure, a stopped result is noted like a success but returns
// false, and the rest return true. The time is read here, so 2,500,000,000 ns gives 2.5 s.
bool ExportCommand::finish(int index, const QString& path, const ExportOutcome& outcome) {
    endPanelBusy();
    ExportPanel* panel = views_.overlay->exportPanel();
    if (!outcome.error.isEmpty()) {
        panel->setStatus(MainWindow::tr("Export failed: %1").arg(outcome.error), true);
        host_.report(MainWindow::tr("Cannot export: %1").arg(withPathNamed(outcome.error, path)),
                     true);
        host_.refresh(true);
        return false;
    }
    const QString message =
        exportMessage(index, outcome.result, double(outcome.clock.nsecsElapsed()) / 1e9, path);
    panel->setStatus(message, false);
    host_.note(message);
    host_.refresh(true);
    return !outcome.result.stopped;
}

void ExportCommand::run() {
    ExportPanel* panel = views_.overlay->exportPanel();
    if (!host_.document() || panel->busy())
        return;
    const QString path = panel->outputPath();
    if (path.isEmpty()) {
        host_.report(MainWindow::tr("Name the output file first (or pick one with ...)"), true);
        return;
    }
    // The format goes back to its key because exportTo takes a target by name and looks up the
    // index again.
    exportTo(exportFormatKey(panel->format()), path, panel->options());
}

void ExportCommand::chooseExportFile() {
    ExportPanel* panel = views_.overlay->exportPanel();
    const QString chosen = host_.fileAsk().pathToSave(MainWindow::tr("Export"), panel->outputPath(),
                                                      MainWindow::tr("All files (*)"));
    if (!chosen.isEmpty())
        panel->setOutputPath(chosen);
}

} // namespace velloran::app
