#pragma once

#include "app/lending/BackgroundCommand.h"
#include "app/lending/BackgroundRelease.h"
#include "app/lending/GroomLoad.h"
#include "app/lending/LongCommandGuard.h"
#include "app/lending/OcclusionQueue.h"
#include "session/EvaluationThread.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace velloran {
class GroomSession;
}

namespace velloran::app {

class GroomDocument;

// The shown groom and who holds its session at every moment: the window's thread, or the one
// long command working on it (on a worker, or on the window's thread taking events between its
// steps). It runs the work that reads or replaces the groom away from the window (the long
// commands, the making of another groom, the commit and dab evaluations, the props' occlusion)
// and replaces the document, telling every view that holds it through documentReplaced.
//
// While a command holds the session the window neither reads nor edits it; while another groom
// is being made the window reads the shown one, but the document refuses edits, which the
// landing would throw away. User-interface thread only.
class SessionLender : public QObject {
    Q_OBJECT

public:
    // Landings reach the context's thread through queued calls.
    explicit SessionLender(QObject* context);
    // Stops the work and waits for its workers before the document goes.
    ~SessionLender() override;

    // --- Owning the shown groom, and the work that reads it beside the window ---

    GroomDocument* document() const { return document_.get(); }
    // The shown groom's session, for the window's thread: null without a groom, and null while
    // a command holds it, a slip that is logged (and ends a test run).
    GroomSession* session() const;
    // The same for a reader that waits for the command instead: null, with no slip, while one
    // holds the session.
    GroomSession* sessionWhileFree() const { return sessionFree() ? session() : nullptr; }
    // Shows `next` (or none): documentReplaced(old, next) while the old one still lives, then
    // the old one goes, freed off this thread. From then on its edits are refused whenever
    // `refusal` says so but for the lent work's own (LentWork), and reads of its session
    // while a command holds it are slips.
    void replaceDocument(std::unique_ptr<GroomDocument> next);
    // The shown document's session was replaced in place (a transfer landed): documentReplaced
    // with the same document twice.
    void sessionReplaced();
    // The window may read the session: no long command holds it.
    bool sessionFree() const { return !command_.busy(); }
    // Empty while the window may edit the groom; else why not, ending "before <action>"
    // (`whileLoading` instead, when given, while another groom is being made).
    QString refusal(const QString& action, const QString& whileLoading = {}) const;
    // Frees what the window no longer holds off its thread, after what was handed before.
    template <class T>
    void release(std::unique_ptr<T> object) {
        released_.release(std::move(object));
    }
    // The commit and dab evaluations: detached copies of the graph evaluated on their runners,
    // whose results the window takes on its thread. Starting one joins the runner's previous
    // job first; taking waits for a running one, and is null with none.
    void startCommitEvaluation(std::shared_ptr<DetachedEvaluation> job);
    std::shared_ptr<DetachedEvaluation> takeCommitEvaluation();
    void startDabEvaluation(std::shared_ptr<DetachedEvaluation> job);
    std::shared_ptr<DetachedEvaluation> takeDabEvaluation();
    // The threads each runner's evaluation uses (0: all).
    void setEvaluationThreads(uint64_t threads);
    const EvaluationThread& commitRunner() const { return commitRunner_; }
    const EvaluationThread& dabRunner() const { return dabRunner_; }
    // Casts the props' and eyes' occlusion, on a worker when `background` is set (it reads only
    // meshes: lent nothing); occlusionLanded once written.
    void castOcclusion(std::vector<OcclusionQueue::Job> jobs, bool background);
    const OcclusionQueue& occlusion() const { return occlusion_; }

    // --- Lending it to one long command, from begin to end ---

    // Lends the session to the command (its words end every refusal) with the widget that stays
    // live to cancel it; an earlier cancel or close is forgotten. False, nothing begun, while a
    // command holds the session or its worker has not ended: a begun command's work always
    // finds the worker free.
    bool beginCommand(const QString& job, QWidget* cancel);
    // Takes the session back; true when a close came while the command ran.
    bool endCommand();
    // Asks the command, and its worker, to stop; false when none runs.
    bool cancelCommand();
    void requestClose() { command_.requestClose(); }
    const LongCommandGuard& command() const { return command_; }
    // The begun command's work on the worker, as lent work; `landed` runs on the context's
    // thread after its last report.
    void lend(BackgroundCommand::Work work, BackgroundCommand::Shown shown,
              std::function<void()> landed);
    // Set by cancelCommand, for work that polls rather than reports.
    const std::atomic<bool>* stopFlag() const { return worker_.stopFlag(); }

    // --- Making another groom, the shown one staying meanwhile ---

    // Makes and evaluates a groom on a worker; `landed` gets it on the context's thread unless
    // it was cancelled first. `action` names the making in refusals ("Opening a.groom"). False
    // while another making runs.
    bool startLoad(GroomLoad::Make make, const EvaluationRequest& request, const QString& action,
                   GroomLoad::Landed landed);
    // Drops the running making's result and stops its work at its next stage.
    void cancelLoad();
    bool loading() const { return load_.running(); }
    const QString& loadAction() const { return loadAction_; }

    // What a slip reports: a read of the session while a command holds it. Logged by default,
    // and fatal where VELLORAN_SLIPS_ABORT is set (the tests set it); a handler replaces both.
    using SlipHandler = std::function<void(const QString& what)>;
    static void setSlipHandler(SlipHandler handler);

signals:
    // Every view that holds the document or its session re-points to `next` (null: none).
    void documentReplaced(GroomDocument* previous, GroomDocument* next);
    // A cast's values were written into its surfaces.
    void occlusionLanded();
    // A command gave the session back: what waited for it may read it again.
    void commandEnded();

private:
    void installGate();
    // Whether the session is lent to a command and the caller is not its work.
    bool lentAway() const;

    // First: it outlives every worker below, whose leftovers it frees.
    BackgroundRelease released_;
    // The workers below read it and go before it.
    std::unique_ptr<GroomDocument> document_;
    LongCommandGuard command_;
    EvaluationThread commitRunner_;
    EvaluationThread dabRunner_;
    BackgroundCommand worker_;
    GroomLoad load_;
    OcclusionQueue occlusion_;
    QString loadAction_;
};

} // namespace velloran::app
